// A 100 × 100 image layer at the origin, with the given fields changed.
import type { CanvasLayer } from './types';

export const layer = (id: string, fields: Partial<CanvasLayer> = {}): CanvasLayer => ({
  id,
  type: 'image',
  url: `${id}.png`,
  x: 0,
  y: 0,
  width: 100,
  height: 100,
  rotation: 0,
  visible: true,
  opacity: 1,
  zIndex: 1,
  ...fields,
});
