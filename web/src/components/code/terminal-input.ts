// The terminal's line editor: what each key does to the typed line and the history walk.
import { PROMPT } from './terminal-text';

// Entered commands kept for the visit; the oldest go first past this bound.
export const HISTORY_LIMIT = 500;

export interface LineState {
  typed: string;
  // Index of the history entry on show; -1 before the first entry, history.length past the newest.
  position: number;
}

export const FRESH_LINE: LineState = { typed: '', position: -1 };

export type InputEffect = { write: string } | { run: string };

// A delivered piece split into keys: each escape sequence whole, every other character alone, so
// pasted text is taken key by key (a pasted line break runs the line typed so far).
export function splitKeys(piece: string): string[] {
  const keys: string[] = [];
  const chars = Array.from(piece);
  for (let i = 0; i < chars.length; i++) {
    if (chars[i] !== '\x1b' || i + 1 >= chars.length) {
      keys.push(chars[i]);
      continue;
    }
    let end = i + 1;
    if (chars[end] === '[') {
      end++;
      while (end < chars.length && /[0-9;?]/.test(chars[end])) end++;
    } else if (chars[end] === 'O') {
      end++;
    }
    keys.push(chars.slice(i, end + 1).join(''));
    i = end;
  }
  return keys;
}

const showEntry = (typed: string) => `\r\x1b[K${PROMPT}${typed}`;

// One key against the line and the history (which Enter appends to, in place, within its bound).
export function applyKey(state: LineState, key: string, history: string[]): { state: LineState; effects: InputEffect[] } {
  const code = key.charCodeAt(0);
  if (code === 13) {
    const line = state.typed.trim();
    const effects: InputEffect[] = [{ write: '\r\n' }];
    if (line !== '') {
      history.push(line);
      if (history.length > HISTORY_LIMIT) history.splice(0, history.length - HISTORY_LIMIT);
      effects.push({ run: line });
    }
    effects.push({ write: PROMPT });
    return { state: { typed: '', position: line === '' ? state.position : history.length }, effects };
  }
  if (code === 127) {
    if (state.typed === '') return { state, effects: [] };
    return { state: { ...state, typed: Array.from(state.typed).slice(0, -1).join('') }, effects: [{ write: '\b \b' }] };
  }
  if (code === 27) {
    if (key === '\x1b[A' || key === '\x1bOA') {
      if (state.position <= 0) return { state, effects: [] };
      const position = Math.min(state.position, history.length) - 1;
      return { state: { typed: history[position], position }, effects: [{ write: showEntry(history[position]) }] };
    }
    if (key === '\x1b[B' || key === '\x1bOB') {
      const position = state.position + 1;
      if (position < history.length) {
        return { state: { typed: history[position], position }, effects: [{ write: showEntry(history[position]) }] };
      }
      return { state: { typed: '', position: history.length }, effects: [{ write: showEntry('') }] };
    }
    return { state, effects: [] };
  }
  if (code === 3) return { state: { ...state, typed: '' }, effects: [{ write: `^C\r\n${PROMPT}` }] };
  if (code >= 32) return { state: { ...state, typed: state.typed + key }, effects: [{ write: key }] };
  return { state, effects: [] };
}
