import { describe, expect, it } from 'vitest';
import { pointerIntent, type PointerIntent, type PressTarget } from './pointer-intent';
import type { EditMode, Tool } from './types';

const PRIMARY = 0;

describe('pointer intent', () => {
  it.each<[PressTarget, Tool, EditMode, number, PointerIntent]>([
    ['viewport', 'select', 'none', PRIMARY, { select: true, drag: 'pan' }],
    ['viewport', 'pan', 'none', PRIMARY, { select: true, drag: 'pan' }],
    ['viewport', 'eraser', 'outpaint', PRIMARY, { select: true, drag: 'pan' }],
    ['viewport', 'brush', 'none', PRIMARY, { select: true, drag: 'none' }],
    ['viewport', 'select', 'none', 2, 'ignore'],
    ['viewport', 'brush', 'inpaint', PRIMARY, 'ignore'],
    ['layer', 'select', 'none', PRIMARY, { select: true, drag: 'move' }],
    ['layer', 'select', 'outpaint', 1, { select: true, drag: 'move' }],
    ['layer', 'pan', 'none', PRIMARY, { select: false, drag: 'pan' }],
    ['layer', 'eraser', 'none', PRIMARY, { select: true, drag: 'pan' }],
    ['layer', 'brush', 'outpaint', PRIMARY, { select: true, drag: 'none' }],
    ['layer', 'select', 'inpaint', PRIMARY, { select: false, drag: 'none' }],
    ['layer', 'select', 'inpaint', 2, 'ignore'],
  ])('a press on the %s with %s during edit %s, button %i', (target, tool, edit, button, intent) => {
    expect(pointerIntent(target, tool, edit, button)).toEqual(intent);
  });
});
