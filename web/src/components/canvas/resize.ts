// A layer box resized by one of its eight handles.
import { MIN_LAYER_SIZE, type Box, type HandleDir } from './types';

const CORNERS: ReadonlySet<HandleDir> = new Set(['nw', 'ne', 'se', 'sw']);

// dx, dy: the pointer's movement in world units; aspect: height ÷ width to keep at the corners
// (image layers), or undefined.
export function computeResize(handle: HandleDir, start: Box, dx: number, dy: number, aspect?: number): Box {
  let { x, y, width, height } = start;
  if (handle.includes('e')) width = Math.max(MIN_LAYER_SIZE, start.width + dx);
  if (handle.includes('w')) {
    width = Math.max(MIN_LAYER_SIZE, start.width - dx);
    x = start.x + (start.width - width);
  }
  if (handle.includes('s')) height = Math.max(MIN_LAYER_SIZE, start.height + dy);
  if (handle.includes('n')) {
    height = Math.max(MIN_LAYER_SIZE, start.height - dy);
    y = start.y + (start.height - height);
  }
  if (CORNERS.has(handle) && aspect !== undefined) {
    height = width * aspect;
    if (handle.startsWith('n')) y = start.y + (start.height - height);
  }
  return { x, y, width, height };
}
