import { describe, expect, it } from 'vitest';
import { keyCommand, type KeyCommand } from './key-map';

const press = (key: string, modifier: 'ctrl' | 'meta' | null = null) => ({
  key,
  ctrlKey: modifier === 'ctrl',
  metaKey: modifier === 'meta',
});

describe('key map', () => {
  it.each<[string, ReturnType<typeof press>, boolean, KeyCommand | null]>([
    ['Escape', press('Escape'), false, 'escape'],
    ['Delete', press('Delete'), false, 'delete'],
    ['Backspace', press('Backspace'), false, 'delete'],
    ['Ctrl+D', press('d', 'ctrl'), false, 'duplicate'],
    ['Cmd+Shift+D', press('D', 'meta'), false, 'duplicate'],
    ['D alone', press('d'), false, null],
    ['0', press('0'), false, 'zoom-reset'],
    ['=', press('='), false, 'zoom-in'],
    ['+', press('+'), false, 'zoom-in'],
    ['-', press('-'), false, 'zoom-out'],
    ['Escape in a text field', press('Escape'), true, 'blur'],
    ['Backspace in a text field', press('Backspace'), true, null],
    ['Ctrl+D in a text field', press('d', 'ctrl'), true, null],
  ])('%s', (_name, key, inTextField, command) => {
    expect(keyCommand(key, inTextField)).toBe(command);
  });
});
