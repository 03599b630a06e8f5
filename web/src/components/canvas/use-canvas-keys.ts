// The canvas's keys on the whole window while the view is shown: the key map names the command,
// and the latest render's handler runs it.
import { useEffect } from 'react';
import { useLatest } from '../../lib/use-latest';
import { keyCommand, type KeyCommand } from './key-map';

export type KeyHandlers = Record<Exclude<KeyCommand, 'blur'>, () => void>;

const isTextField = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement &&
  (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable);

export function useCanvasKeys(handlers: KeyHandlers): void {
  const handlersRef = useLatest(handlers);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = keyCommand(event, isTextField(event.target));
      if (command === 'blur') (event.target as HTMLElement).blur();
      else if (command) {
        // Ctrl+D is the canvas's here, not the browser's bookmark key.
        if (command === 'duplicate') event.preventDefault();
        handlersRef.current[command]();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [handlersRef]);
}
