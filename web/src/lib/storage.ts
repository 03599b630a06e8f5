// Local storage that never throws: a blocked storage reads as empty, and a write tells whether it
// was kept (a full or blocked storage refuses it and keeps the value stored before).

export function readItem(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// True when the value is stored.
export function writeItem(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeItem(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Ignored: what stays stored is only space, no claim.
  }
}
