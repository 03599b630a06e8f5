// What a press on the viewport's background or on a layer does, by the tool, the open edit and
// the button: nothing at all, or take the press, perhaps select (the layer; the background
// selects nothing) and perhaps start a pan or a move.
import type { EditMode, Tool } from './types';

export type PressTarget = 'viewport' | 'layer';
export type PressDrag = 'pan' | 'move' | 'none';
export type PointerIntent = 'ignore' | { select: boolean; drag: PressDrag };

export const SECONDARY_BUTTON = 2;

export function pointerIntent(target: PressTarget, tool: Tool, edit: EditMode, button: number): PointerIntent {
  // The secondary button opens the layer menu; the painted mask takes its own presses.
  if (button === SECONDARY_BUTTON) return 'ignore';
  if (edit === 'inpaint') return target === 'layer' ? { select: false, drag: 'none' } : 'ignore';
  if (target === 'viewport') return { select: true, drag: tool === 'brush' || tool === 'text' ? 'none' : 'pan' };
  switch (tool) {
    case 'pan':
      return { select: false, drag: 'pan' };
    case 'eraser':
      return { select: true, drag: 'pan' };
    case 'brush':
      return { select: true, drag: 'none' };
    default:
      return { select: true, drag: 'move' };
  }
}
