// Off-screen drawing surfaces: the inpaint mask, the outpaint source and mask, and the export.
import { TIME_LIMITS } from '../../lib/time-limits';
import { TEXT_COLOUR, textFont, type ExportPlan } from './export-plan';
import type { OutpaintPlan } from './outpaint';

export const SURFACE_FAILED = '画布初始化失败';
export const IMAGE_FAILED = '图片加载失败';

export function createSurface(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  // A surface the browser cannot back (too large, out of memory) gives no context or loses its size.
  if (!ctx || canvas.width !== width || canvas.height !== height) throw new Error(SURFACE_FAILED);
  return { canvas, ctx };
}

// An image from a layer's or the service's address; one that has not loaded within the limit, or
// whose job ended (`signal`), fails like one that cannot load, and its load is dropped.
export function loadImage(url: string, signal?: AbortSignal): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const settle = (loaded: boolean) => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', drop);
      if (loaded) resolve(image);
      else reject(new Error(IMAGE_FAILED));
    };
    const drop = () => {
      image.removeAttribute('src');
      settle(false);
    };
    const timer = setTimeout(drop, TIME_LIMITS.imageLoadMs);
    if (signal?.aborted) return drop();
    signal?.addEventListener('abort', drop);
    image.crossOrigin = 'anonymous';
    image.onload = () => settle(true);
    image.onerror = () => settle(false);
    image.src = url;
  });
}

// Black where the image stays, the painted strokes (white) where it is repainted.
export function inpaintMask(buffer: HTMLCanvasElement): string {
  const { canvas, ctx } = createSurface(buffer.width, buffer.height);
  ctx.fillStyle = '#000000';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(buffer, 0, 0);
  return canvas.toDataURL('image/png');
}

export function outpaintSource(image: HTMLImageElement, plan: OutpaintPlan): string {
  const { canvas, ctx } = createSurface(plan.width, plan.height);
  ctx.drawImage(image, plan.offsetX, plan.offsetY, plan.imageWidth, plan.imageHeight);
  return canvas.toDataURL('image/png');
}

// White over the added margins, black over the placed image.
export function outpaintMask(plan: OutpaintPlan): string {
  const { canvas, ctx } = createSurface(plan.width, plan.height);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, plan.width, plan.height);
  ctx.fillStyle = '#000000';
  ctx.fillRect(plan.offsetX, plan.offsetY, plan.imageWidth, plan.imageHeight);
  return canvas.toDataURL('image/png');
}

// Paints one stroke step on a surface: a line from the last point, then a disc at the new one.
export function paintStroke(
  ctx: CanvasRenderingContext2D,
  colour: string,
  size: number,
  from: { x: number; y: number } | null,
  to: { x: number; y: number },
): void {
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.lineWidth = size;
  if (from) {
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(to.x, to.y);
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.arc(to.x, to.y, size / 2, 0, Math.PI * 2);
  ctx.fill();
}

function toPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error(SURFACE_FAILED))), 'image/png');
  });
}

// Draws the planned layers on white; images that fail to load are left out.
export async function renderExport(plan: ExportPlan): Promise<Blob> {
  const { canvas, ctx } = createSurface(plan.width, plan.height);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, plan.width, plan.height);
  const images = await Promise.all(
    plan.layers.map((l) => (l.type === 'image' && l.url ? loadImage(l.url).catch(() => null) : Promise.resolve(null))),
  );
  plan.layers.forEach((layer, i) => {
    const x = layer.x - plan.originX;
    const y = layer.y - plan.originY;
    ctx.globalAlpha = layer.opacity;
    const image = images[i];
    if (image) ctx.drawImage(image, x, y, layer.width, layer.height);
    else if (layer.type === 'text' && layer.text) {
      ctx.font = textFont(layer.height);
      ctx.fillStyle = TEXT_COLOUR;
      ctx.textBaseline = 'middle';
      ctx.fillText(layer.text, x + 4, y + layer.height / 2);
    }
  });
  ctx.globalAlpha = 1;
  return toPng(canvas);
}
