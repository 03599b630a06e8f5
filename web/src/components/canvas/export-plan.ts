// What an export draws: its pixel size, the layers in drawing order, and the text font.
import { boundsOf } from './viewport';
import type { CanvasLayer } from './types';

export const NOTHING_TO_EXPORT = '画布上没有可导出的图层';
export const MAX_EXPORT_SIDE = 16384;
export const MAX_EXPORT_PIXELS = 64 * 1024 * 1024;
export const TEXT_COLOUR = '#1a1a2e';

export interface ExportPlan {
  originX: number;
  originY: number;
  width: number;
  height: number;
  layers: CanvasLayer[];
}

export const tooLargeText = (width: number, height: number): string =>
  `导出图像过大（${width} × ${height} 像素）：每边最多 ${MAX_EXPORT_SIDE} 像素，总计最多 ${MAX_EXPORT_PIXELS / (1024 * 1024)}M 像素`;

// The plan of an export of the visible layers, or the text of why there is none.
export function exportPlan(layers: readonly CanvasLayer[]): ExportPlan | { error: string } {
  const visible = layers.filter((l) => l.visible);
  const box = boundsOf(visible);
  if (!box) return { error: NOTHING_TO_EXPORT };
  const width = Math.max(1, Math.ceil(box.width));
  const height = Math.max(1, Math.ceil(box.height));
  if (width > MAX_EXPORT_SIDE || height > MAX_EXPORT_SIDE || width * height > MAX_EXPORT_PIXELS) {
    return { error: tooLargeText(width, height) };
  }
  const ordered = [...visible].sort((a, b) => a.zIndex - b.zIndex);
  return { originX: box.x, originY: box.y, width, height, layers: ordered };
}

export const textFont = (height: number): string =>
  `600 ${Math.max(12, height * 0.7)}px -apple-system, BlinkMacSystemFont, 'SF Pro Display', 'PingFang SC', sans-serif`;

export const exportFileName = (now: number): string => `pelkin-canvas-${now}.png`;
