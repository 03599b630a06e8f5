// Input on the viewport: presses that pan, select and move by the pointer intent, the resize
// handles, wheel zoom about the pointer, zoom about the centre and fit, and the viewport's place.
import { useCallback, useEffect, useRef, useState, type PointerEvent } from 'react';
import type { DragHandlers } from '../../lib/use-window-drag';
import { pointerIntent, SECONDARY_BUTTON } from './pointer-intent';
import { computeResize } from './resize';
import type { HandleDir, Point } from './types';
import type { DocumentDispatch, DocumentRef } from './use-canvas-document';
import { useView } from './use-view';
import { screenToWorld, setZoomAtCenter, wheelFactor, worldTravel, zoomAt, zoomFit } from './viewport';

interface ViewportInputOptions {
  docRef: DocumentRef;
  dispatch: DocumentDispatch;
  startDrag: (handlers: DragHandlers) => void;
}

const clientPoint = (event: { clientX: number; clientY: number }): Point => ({ x: event.clientX, y: event.clientY });

export function useViewportInput({ docRef, dispatch, startDrag }: ViewportInputOptions) {
  const { view, viewRef, setView } = useView();
  const viewportRef = useRef<HTMLDivElement>(null);
  const [pressed, setPressed] = useState(false);

  // The viewport's size in its own pixels, the units the world is drawn in. Its box on screen also
  // carries the transforms around it: the view's entrance scales it, and WebKit keeps the last scale
  // it sampled until its next frame, even once the entrance has ended. A centre from that box is off.
  const viewportSize = useCallback(() => {
    const element = viewportRef.current;
    if (!element) return { width: 0, height: 0 };
    const style = getComputedStyle(element);
    return { width: parseFloat(style.width), height: parseFloat(style.height) };
  }, []);
  const viewportOrigin = useCallback((): Point => {
    const rect = viewportRef.current?.getBoundingClientRect();
    return { x: rect?.left ?? 0, y: rect?.top ?? 0 };
  }, []);
  const centreWorld = useCallback((): Point => {
    const { width, height } = viewportSize();
    return screenToWorld(viewRef.current, width / 2, height / 2);
  }, [viewRef, viewportSize]);

  // Wheel zoom about the pointer; the listener is not passive, so the page does not scroll.
  useEffect(() => {
    const element = viewportRef.current;
    if (!element) return undefined;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const rect = element.getBoundingClientRect();
      setView(zoomAt(viewRef.current, event.clientX - rect.left, event.clientY - rect.top, wheelFactor(event.deltaY)));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [setView, viewRef]);

  const startPan = useCallback(
    (event: PointerEvent) => {
      const start = clientPoint(event);
      const from = viewRef.current;
      setPressed(true);
      startDrag({
        move: (e) => setView({ ...from, panX: from.panX + e.clientX - start.x, panY: from.panY + e.clientY - start.y }),
        end: () => setPressed(false),
      });
    },
    [setView, startDrag, viewRef],
  );

  const startMove = useCallback(
    (event: PointerEvent, id: string) => {
      const layer = docRef.current.layers.find((l) => l.id === id);
      if (!layer) return;
      const start = clientPoint(event);
      const { zoom } = viewRef.current;
      startDrag({
        move: (e) => {
          const travel = worldTravel(start, clientPoint(e), zoom);
          dispatch({ type: 'move', id, x: layer.x + travel.x, y: layer.y + travel.y });
        },
      });
    },
    [dispatch, docRef, startDrag, viewRef],
  );

  // A press on the background (id null) or on a layer. One on a layer goes no further, or the
  // background would take it too.
  const press = useCallback(
    (event: PointerEvent, id: string | null) => {
      const { tool, edit } = docRef.current;
      const intent = pointerIntent(id === null ? 'viewport' : 'layer', tool, edit?.mode ?? 'none', event.button);
      if (intent === 'ignore') return;
      if (id !== null) event.stopPropagation();
      if (intent.select) dispatch({ type: 'select', id });
      if (intent.drag === 'pan') startPan(event);
      else if (intent.drag === 'move' && id !== null) startMove(event, id);
    },
    [dispatch, docRef, startMove, startPan],
  );
  const onViewportPointerDown = useCallback((event: PointerEvent) => press(event, null), [press]);

  const onHandleDown = useCallback(
    (event: PointerEvent, handle: HandleDir) => {
      if (event.button === SECONDARY_BUTTON) return;
      event.stopPropagation();
      const { layers, selectedId } = docRef.current;
      const layer = layers.find((l) => l.id === selectedId);
      if (!layer) return;
      const start = clientPoint(event);
      const { zoom } = viewRef.current;
      const aspect = layer.type === 'image' ? layer.height / layer.width : undefined;
      startDrag({
        move: (e) => {
          const travel = worldTravel(start, clientPoint(e), zoom);
          dispatch({ type: 'resize', id: layer.id, box: computeResize(handle, layer, travel.x, travel.y, aspect) });
        },
      });
    },
    [dispatch, docRef, startDrag, viewRef],
  );

  const zoomCentre = useCallback(
    (zoom: number) => {
      const { width, height } = viewportSize();
      setView(setZoomAtCenter(viewRef.current, width, height, zoom));
    },
    [setView, viewRef, viewportSize],
  );
  const fit = useCallback(() => {
    const { width, height } = viewportSize();
    setView(zoomFit(docRef.current.layers.filter((l) => l.visible), width, height));
  }, [docRef, setView, viewportSize]);

  return {
    view,
    viewRef,
    viewportRef,
    pressed,
    viewportOrigin,
    centreWorld,
    onViewportPointerDown,
    onLayerPointerDown: press,
    onHandleDown,
    zoomCentre,
    fit,
  };
}
