// State whose latest value handlers read at once through a ref, before React has rendered it:
// socket callbacks, timers and window listeners that would otherwise act on a stale render.
import { useCallback, useRef, useState, type MutableRefObject } from 'react';

export type LiveSetter<T> = (next: T | ((current: T) => T)) => void;

export function useLiveState<T>(initial: T): [T, MutableRefObject<T>, LiveSetter<T>] {
  const [value, setValue] = useState(initial);
  const ref = useRef(initial);
  const set = useCallback<LiveSetter<T>>((next) => {
    ref.current = typeof next === 'function' ? (next as (current: T) => T)(ref.current) : next;
    setValue(ref.current);
  }, []);
  return [value, ref, set];
}
