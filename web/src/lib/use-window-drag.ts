// Follows one pointer drag on the whole window until the button is released.
import { useCallback, useEffect, useRef } from 'react';

export interface DragHandlers {
  move: (event: PointerEvent) => void;
  end?: () => void;
}

export function useWindowDrag(): (handlers: DragHandlers) => void {
  const stopRef = useRef<(() => void) | null>(null);
  useEffect(() => () => stopRef.current?.(), []);
  return useCallback((handlers: DragHandlers) => {
    stopRef.current?.();
    const up = () => {
      stop();
      handlers.end?.();
    };
    const stop = () => {
      window.removeEventListener('pointermove', handlers.move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', up);
      stopRef.current = null;
    };
    window.addEventListener('pointermove', handlers.move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
    stopRef.current = stop;
  }, []);
}
