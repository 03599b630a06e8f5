import { describe, expect, it } from 'vitest';
import { slashAction } from './slash';

describe('slashAction', () => {
  it.each([
    ['work', '', { kind: 'view', view: 'work' }],
    ['image', 'x', { kind: 'view', view: 'image' }],
    ['canvas', '', { kind: 'view', view: 'canvas' }],
    ['code', '', { kind: 'view', view: 'code' }],
    ['new', '', { kind: 'new' }],
    ['clear', '', { kind: 'clear' }],
    ['model', '', { kind: 'none' }],
    ['model', 'gpt  two', { kind: 'send', text: 'gpt  two' }],
    ['foo', 'hello world', { kind: 'send', text: 'hello world' }],
  ])('/%s %j', (command, args, expected) => {
    expect(slashAction(command, args)).toEqual(expected);
  });
});
