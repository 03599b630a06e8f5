// Calls `onOutside` for a mouse press outside `area` while `active` (menus that close so).
import { useEffect, type RefObject } from 'react';

export function usePressOutside(area: RefObject<HTMLElement>, active: boolean, onOutside: () => void): void {
  useEffect(() => {
    if (!active) return undefined;
    const press = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) onOutside();
    };
    document.addEventListener('mousedown', press);
    return () => document.removeEventListener('mousedown', press);
  }, [area, active, onOutside]);
}
