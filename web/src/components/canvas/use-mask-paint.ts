// The inpaint mask: opening an inpaint edit with a fresh buffer, painting it (and its overlay on
// screen) by pointer, clearing it, and whether the open edit's mask holds a stroke.
import { useCallback, useRef, type PointerEvent } from 'react';
import { textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import type { DragHandlers } from '../../lib/use-window-drag';
import { maskSize } from './outpaint';
import { createSurface, paintStroke } from './surfaces';
import type { Point, View } from './types';
import type { DocumentDispatch, DocumentRef } from './use-canvas-document';
import { screenToWorld } from './viewport';

const MASK_COLOUR = '#ffffff';
const OVERLAY_COLOUR = 'rgba(255, 59, 92, 0.55)';

interface MaskPaintOptions {
  docRef: DocumentRef;
  dispatch: DocumentDispatch;
  viewRef: { readonly current: View };
  viewportOrigin: () => Point;
  startDrag: (handlers: DragHandlers) => void;
  brushSize: number;
  onError: (text: string) => void;
}

const clear = (surface: HTMLCanvasElement | null | undefined) =>
  surface?.getContext('2d')?.clearRect(0, 0, surface.width, surface.height);

export function useMaskPaint({ docRef, dispatch, viewRef, viewportOrigin, startDrag, brushSize, onError }: MaskPaintOptions) {
  const overlayRef = useRef<HTMLCanvasElement>(null);
  const lastPointRef = useRef<Point | null>(null);
  // The mask that holds a stroke: a new edit brings a new buffer, which holds none.
  const paintedRef = useRef<HTMLCanvasElement | null>(null);

  const openInpaint = useCallback(
    (id: string) => {
      const layer = docRef.current.layers.find((l) => l.id === id);
      if (!layer || layer.type !== 'image' || !layer.url) return;
      let mask: HTMLCanvasElement;
      try {
        const { width, height } = maskSize(layer);
        mask = createSurface(width, height).canvas;
      } catch (failure) {
        onError(textOf(failure, UNKNOWN_FAILURE));
        return;
      }
      lastPointRef.current = null;
      dispatch({ type: 'open-edit', edit: { mode: 'inpaint', layerId: id, mask } });
    },
    [dispatch, docRef, onError],
  );

  const isPainted = () => {
    const mask = docRef.current.edit?.mask;
    return !!mask && paintedRef.current === mask;
  };

  const clearMask = () => {
    clear(docRef.current.edit?.mask);
    clear(overlayRef.current);
    lastPointRef.current = null;
    paintedRef.current = null;
  };

  // Strokes follow the pointer on the whole window; the overlay captures it meanwhile.
  const paintAt = (clientX: number, clientY: number) => {
    const { edit, layers } = docRef.current;
    const layer = layers.find((l) => l.id === edit?.layerId);
    const mask = edit?.mask;
    const maskCtx = mask?.getContext('2d');
    const overlayCtx = overlayRef.current?.getContext('2d');
    if (!layer || !mask || !maskCtx) return;
    const origin = viewportOrigin();
    const world = screenToWorld(viewRef.current, clientX - origin.x, clientY - origin.y);
    const point = { x: world.x - layer.x, y: world.y - layer.y };
    paintStroke(maskCtx, MASK_COLOUR, brushSize, lastPointRef.current, point);
    if (overlayCtx) paintStroke(overlayCtx, OVERLAY_COLOUR, brushSize, lastPointRef.current, point);
    lastPointRef.current = point;
    paintedRef.current = mask;
  };

  const onOverlayPointerDown = (event: PointerEvent<HTMLCanvasElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    const target = event.currentTarget;
    const pointerId = event.pointerId;
    target.setPointerCapture(pointerId);
    lastPointRef.current = null;
    paintAt(event.clientX, event.clientY);
    startDrag({
      move: (e) => paintAt(e.clientX, e.clientY),
      end: () => {
        lastPointRef.current = null;
        if (target.hasPointerCapture(pointerId)) target.releasePointerCapture(pointerId);
      },
    });
  };

  return { overlayRef, openInpaint, isPainted, clearMask, onOverlayPointerDown };
}
