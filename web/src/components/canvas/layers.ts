// Operations on the layer list; each returns a new list and leaves untouched layers as they were,
// so that memoised layer views skip them.
import { uid } from '../../lib/uid';
import { BASE_LONG_SIDE, type CanvasLayer } from './types';

export const nextZIndex = (layers: readonly CanvasLayer[]): number =>
  layers.length === 0 ? 1 : Math.max(...layers.map((l) => l.zIndex)) + 1;

// "1024x768" → 360 × 270: the long side is BASE_LONG_SIDE.
export function sizeToDisplay(size: string): { width: number; height: number } {
  const [w, h] = size.split('x').map(Number);
  const scale = BASE_LONG_SIDE / Math.max(w, h);
  return { width: Math.round(w * scale), height: Math.round(h * scale) };
}

const newLayer = (layers: readonly CanvasLayer[], fields: Omit<CanvasLayer, 'id' | 'rotation' | 'visible' | 'opacity' | 'zIndex'>): CanvasLayer => ({
  id: uid(),
  rotation: 0,
  visible: true,
  opacity: 1,
  zIndex: nextZIndex(layers),
  ...fields,
});

// An image of the given size id, centred on the world point (cx, cy).
export function imageLayer(layers: readonly CanvasLayer[], url: string, size: string, cx: number, cy: number): CanvasLayer {
  const { width, height } = sizeToDisplay(size);
  return newLayer(layers, { type: 'image', url, x: cx - width / 2, y: cy - height / 2, width, height });
}

export const NEW_TEXT = '双击编辑文字';
export const EMPTY_TEXT = '文字';

export const textLayer = (layers: readonly CanvasLayer[], cx: number, cy: number): CanvasLayer =>
  newLayer(layers, { type: 'text', text: NEW_TEXT, x: cx - 100, y: cy - 18, width: 200, height: 36 });

const DUPLICATE_OFFSET = 24;

export function duplicateOf(layers: readonly CanvasLayer[], id: string, copyId: string): CanvasLayer | null {
  const source = layers.find((l) => l.id === id);
  if (!source) return null;
  return {
    ...source,
    id: copyId,
    x: source.x + DUPLICATE_OFFSET,
    y: source.y + DUPLICATE_OFFSET,
    zIndex: nextZIndex(layers),
  };
}

export const updateLayer = (layers: readonly CanvasLayer[], id: string, change: Partial<CanvasLayer>): CanvasLayer[] =>
  layers.map((l) => (l.id === id ? { ...l, ...change } : l));

export const bringToFront = (layers: readonly CanvasLayer[], id: string): CanvasLayer[] =>
  updateLayer(layers, id, { zIndex: nextZIndex(layers) });

export const sendToBack = (layers: readonly CanvasLayer[], id: string): CanvasLayer[] =>
  updateLayer(layers, id, { zIndex: Math.min(0, ...layers.map((l) => l.zIndex)) - 1 });

// The layer panel's order: front-most first. Equal z-indexes keep their list order.
export const panelOrder = (layers: readonly CanvasLayer[]): CanvasLayer[] =>
  [...layers].sort((a, b) => b.zIndex - a.zIndex);

// Row `from` of the panel dropped on row `to`: the layer takes that place and every layer is
// renumbered, the top row getting the layer count and the last row 1.
export function reorder(layers: readonly CanvasLayer[], from: number, to: number): CanvasLayer[] {
  const rows = panelOrder(layers);
  if (from === to || from < 0 || to < 0 || from >= rows.length || to >= rows.length) return [...layers];
  const [moved] = rows.splice(from, 1);
  rows.splice(to, 0, moved);
  const zIndexOf = new Map(rows.map((l, i) => [l.id, rows.length - i]));
  return layers.map((l) => (l.zIndex === zIndexOf.get(l.id) ? l : { ...l, zIndex: zIndexOf.get(l.id) ?? l.zIndex }));
}
