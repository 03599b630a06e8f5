// Pan and zoom of the viewport: pure functions of the view and the viewport's size.
import { MAX_ZOOM, MIN_ZOOM, type Box, type Point, type View } from './types';

export const clampZoom = (zoom: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

export const screenToWorld = (view: View, sx: number, sy: number): Point => ({
  x: (sx - view.panX) / view.zoom,
  y: (sy - view.panY) / view.zoom,
});

// The new view with `zoom` as its zoom (clamped), keeping the world point under (mx, my) in place.
export function zoomTo(view: View, mx: number, my: number, zoom: number): View {
  const next = clampZoom(zoom);
  const world = screenToWorld(view, mx, my);
  return { zoom: next, panX: mx - world.x * next, panY: my - world.y * next };
}

export const zoomAt = (view: View, mx: number, my: number, factor: number): View =>
  zoomTo(view, mx, my, view.zoom * factor);

export const setZoomAtCenter = (view: View, width: number, height: number, zoom: number): View =>
  zoomTo(view, width / 2, height / 2, zoom);

export const WHEEL_FACTOR = 1.1;
export const wheelFactor = (deltaY: number): number => (deltaY < 0 ? WHEEL_FACTOR : 1 / WHEEL_FACTOR);

// Least corner and greatest far corner of the boxes, or null without any.
export function boundsOf(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const b of boxes) {
    minX = Math.min(minX, b.x);
    minY = Math.min(minY, b.y);
    maxX = Math.max(maxX, b.x + b.width);
    maxY = Math.max(maxY, b.y + b.height);
  }
  return { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
}

const FIT_MARGIN = 80;

// The view that shows every box with a margin on each side, centred; the initial view without any.
export function zoomFit(boxes: readonly Box[], width: number, height: number): View {
  const box = boundsOf(boxes);
  if (!box) return { panX: 0, panY: 0, zoom: 1 };
  // A box without extent on an axis sets no limit on that axis.
  const fits = [
    box.width > 0 ? (width - 2 * FIT_MARGIN) / box.width : Infinity,
    box.height > 0 ? (height - 2 * FIT_MARGIN) / box.height : Infinity,
  ];
  const zoom = clampZoom(Math.min(...fits));
  return {
    zoom,
    panX: width / 2 - (box.x + box.width / 2) * zoom,
    panY: height / 2 - (box.y + box.height / 2) * zoom,
  };
}

// The pointer's travel from `from` to `to` on the screen, in world units at `zoom`.
export const worldTravel = (from: Point, to: Point, zoom: number): Point => ({
  x: (to.x - from.x) / zoom,
  y: (to.y - from.y) / zoom,
});
