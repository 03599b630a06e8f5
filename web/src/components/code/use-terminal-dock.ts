// The terminal dock under the editor: shown or not, its height and the drag that sets it, the
// visit's command history, and the widget's session while the panel is there.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { useWindowDrag } from '../../lib/use-window-drag';
import type { TerminalSession } from './terminal-session';

const MIN_HEIGHT = 80;
const MAX_HEIGHT = 500;
// A panel shown just now has its widget by then.
const SHOWN_DELAY_MS = 200;
// The widget fits to the panel once a drag has settled.
const FIT_DELAY_MS = 100;

// The height while the strip pressed at `startY` is at `y`: dragging up makes the dock taller.
export const dragHeight = (startHeight: number, startY: number, y: number) =>
  Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, startHeight + (startY - y)));

export function useTerminalDock() {
  const [shown, setShown] = useState(true);
  const [height, setHeight] = useState(200);
  const [history] = useState<string[]>(() => []);
  const session = useRef<TerminalSession | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const startDrag = useWindowDrag();

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const later = useCallback((ms: number, work: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      work();
    }, ms);
    timers.current.add(timer);
  }, []);

  const onSession = useCallback((s: TerminalSession | null) => {
    session.current = s;
  }, []);

  const print = useCallback((lines: readonly string[]) => session.current?.print(lines), []);

  // Shows the dock and prints what `lines` gives once its widget is there (nothing for null).
  const showAndPrint = useCallback(
    (lines: () => readonly string[] | null) => {
      setShown(true);
      later(SHOWN_DELAY_MS, () => {
        const out = lines();
        if (out) session.current?.print(out);
      });
    },
    [later],
  );

  const startResize = (event: MouseEvent) => {
    event.preventDefault();
    const startY = event.clientY;
    const startHeight = height;
    startDrag({
      move: (e) => setHeight(dragHeight(startHeight, startY, e.clientY)),
      end: () => later(FIT_DELAY_MS, () => session.current?.fit()),
    });
  };

  return {
    shown,
    height,
    history,
    toggle: () => setShown((s) => !s),
    hide: () => setShown(false),
    onSession,
    print,
    showAndPrint,
    startResize,
  };
}
