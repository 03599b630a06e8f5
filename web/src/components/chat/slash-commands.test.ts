import { describe, expect, it } from 'vitest';
import { parseSlash, slashMenuItems } from './slash-commands';

describe('slashMenuItems', () => {
  it.each([
    { name: 'a lone slash lists all seven', input: '/', cmds: ['work', 'image', 'canvas', 'code', 'new', 'clear', 'model'] },
    { name: '/c matches anywhere in the name', input: '/c', cmds: ['canvas', 'code', 'clear'] },
    { name: 'filter is lower-cased', input: '/WO', cmds: ['work'] },
    { name: 'substring inside the name', input: '/ode', cmds: ['code', 'model'] },
    { name: 'no match shows the empty menu', input: '/zz', cmds: [] },
    { name: 'a blank hides the menu', input: '/ab ', cmds: null },
    { name: 'a line break hides it too', input: '/ab\nx', cmds: null },
    { name: 'text without a slash', input: 'hi /c', cmds: null },
    { name: 'empty input', input: '', cmds: null },
  ])('$name', ({ input, cmds }) => {
    expect(slashMenuItems(input)?.map((c) => c.cmd) ?? null).toEqual(cmds);
  });
});

describe('parseSlash', () => {
  it.each([
    { name: 'command alone', text: '/new', out: { command: 'new', args: '' } },
    { name: 'arguments kept unchanged', text: '/foo a  b', out: { command: 'foo', args: 'a  b' } },
    { name: 'a lone slash', text: '/', out: { command: '', args: '' } },
    { name: 'not a command', text: 'new', out: null },
  ])('$name', ({ text, out }) => {
    expect(parseSlash(text)).toEqual(out);
  });
});
