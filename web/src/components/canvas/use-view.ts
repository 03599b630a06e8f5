// The viewport's pan and zoom: read at once through the ref, drawn at most once per animation frame.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { View } from './types';

export const INITIAL_VIEW: View = { panX: 0, panY: 0, zoom: 1 };

export function useView(): { view: View; viewRef: { readonly current: View }; setView: (next: View) => void } {
  const [view, setShown] = useState<View>(INITIAL_VIEW);
  const viewRef = useRef<View>(INITIAL_VIEW);
  const frameRef = useRef<number | null>(null);
  useEffect(
    () => () => {
      if (frameRef.current !== null) cancelAnimationFrame(frameRef.current);
      frameRef.current = null;
    },
    [],
  );
  const setView = useCallback((next: View) => {
    viewRef.current = next;
    if (frameRef.current !== null) return;
    frameRef.current = requestAnimationFrame(() => {
      frameRef.current = null;
      setShown(viewRef.current);
    });
  }, []);
  return { view, viewRef, setView };
}
