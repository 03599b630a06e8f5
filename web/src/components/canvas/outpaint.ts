// The sizes of an outpaint request and the layer box its result takes.
import type { Box, CanvasLayer, OutpaintDirection } from './types';

export const EXTEND_RATIO = 0.5;

export interface OutpaintPlan {
  width: number;
  height: number;
  // Where the image sits in the enlarged source, in its own pixels.
  offsetX: number;
  offsetY: number;
  imageWidth: number;
  imageHeight: number;
}

export function outpaintPlan(imageWidth: number, imageHeight: number, direction: OutpaintDirection): OutpaintPlan {
  const extW = Math.round(imageWidth * EXTEND_RATIO);
  const extH = Math.round(imageHeight * EXTEND_RATIO);
  const plan = { width: imageWidth, height: imageHeight, offsetX: 0, offsetY: 0, imageWidth, imageHeight };
  const all = direction === 'all';
  if (all || direction === 'left') {
    plan.width += extW;
    plan.offsetX += extW;
  }
  if (all || direction === 'right') plan.width += extW;
  if (all || direction === 'up') {
    plan.height += extH;
    plan.offsetY += extH;
  }
  if (all || direction === 'down') plan.height += extH;
  return plan;
}

// The layer's new box: the part that was there keeps its place and scale on the canvas.
export function outpaintedBox(layer: Box, plan: OutpaintPlan): Box {
  const sx = layer.width / plan.imageWidth;
  const sy = layer.height / plan.imageHeight;
  return {
    x: layer.x - plan.offsetX * sx,
    y: layer.y - plan.offsetY * sy,
    width: plan.width * sx,
    height: plan.height * sy,
  };
}

// The mask buffer's size for an inpaint edit of the layer: one pixel per world unit.
export const maskSize = (layer: Pick<CanvasLayer, 'width' | 'height'>): { width: number; height: number } => ({
  width: Math.max(1, Math.round(layer.width)),
  height: Math.max(1, Math.round(layer.height)),
});
