// Calls `onOutside` for a mouse press outside `area` while `active`: every menu of the page
// closes so. The press is seen as it starts (capture), whatever a handler below does with it.
import { useEffect, type RefObject } from 'react';

export function usePressOutside(area: RefObject<HTMLElement>, active: boolean, onOutside: () => void): void {
  useEffect(() => {
    if (!active) return undefined;
    const press = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) onOutside();
    };
    document.addEventListener('mousedown', press, true);
    return () => document.removeEventListener('mousedown', press, true);
  }, [area, active, onOutside]);
}
