// State whose latest value handlers read at once through a ref, before React has rendered it.
import { useCallback, useRef, useState } from 'react';

export function useLiveState<T>(initial: T) {
  const [value, setValue] = useState(initial);
  const ref = useRef(initial);
  const update = useCallback((change: (current: T) => T) => {
    ref.current = change(ref.current);
    setValue(ref.current);
  }, []);
  return [value, ref, update] as const;
}
