// The canvas's keys on the whole window. In a text field only Escape counts: it leaves the field.
export type KeyCommand = 'blur' | 'escape' | 'delete' | 'duplicate' | 'zoom-reset' | 'zoom-in' | 'zoom-out';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
}

export function keyCommand({ key, ctrlKey, metaKey }: KeyPress, inTextField: boolean): KeyCommand | null {
  if (inTextField) return key === 'Escape' ? 'blur' : null;
  if (key === 'Escape') return 'escape';
  if (key === 'Delete' || key === 'Backspace') return 'delete';
  if ((ctrlKey || metaKey) && key.toLowerCase() === 'd') return 'duplicate';
  if (key === '0') return 'zoom-reset';
  if (key === '=' || key === '+') return 'zoom-in';
  if (key === '-') return 'zoom-out';
  return null;
}
