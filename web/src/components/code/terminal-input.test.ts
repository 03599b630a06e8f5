import { describe, expect, it } from 'vitest';
import { applyKey, FRESH_LINE, HISTORY_LIMIT, splitKeys, type InputEffect, type LineState } from './terminal-input';
import { PROMPT } from './terminal-text';

// Feeds pieces as the widget delivers them; returns the line, the commands run and the echo.
function feed(pieces: string[], history: string[] = [], start: LineState = FRESH_LINE) {
  let state = start;
  const runs: string[] = [];
  let screen = '';
  for (const piece of pieces) {
    for (const key of splitKeys(piece)) {
      const out = applyKey(state, key, history);
      state = out.state;
      out.effects.forEach((e: InputEffect) => ('run' in e ? runs.push(e.run) : (screen += e.write)));
    }
  }
  return { state, runs, screen, history };
}

describe('splitKeys', () => {
  it.each([
    ['ab', ['a', 'b']],
    ['\x1b[A\x1b[B', ['\x1b[A', '\x1b[B']],
    ['x\x1b[1;5Cy', ['x', '\x1b[1;5C', 'y']],
    ['\x1bOA', ['\x1bOA']],
    ['😀a', ['😀', 'a']],
    ['\x1b', ['\x1b']],
  ])('%j', (piece, keys) => expect(splitKeys(piece)).toEqual(keys));
});

describe('terminal line', () => {
  it('runs each line of a pasted text in turn', () => {
    const { runs, state, history } = feed(['echo a\recho  b \rls']);
    expect(runs).toEqual(['echo a', 'echo  b']);
    expect(history).toEqual(['echo a', 'echo  b']);
    expect(state.typed).toBe('ls');
  });

  it('edits with Backspace and Ctrl+C, and ignores other control keys', () => {
    expect(feed(['ab', '\x7f', '\x7f', '\x7f', 'c']).state.typed).toBe('c');
    expect(feed(['ab', '\x7f']).screen).toBe('ab\b \b');
    expect(feed(['ab', '\x03']).screen).toBe(`ab^C\r\n${PROMPT}`);
    expect(feed(['ab', '\x03', '\t', '\x1b[C']).state.typed).toBe('');
  });

  it('an empty line runs nothing and leaves the history alone', () => {
    const { runs, history, screen } = feed(['   \r']);
    expect(runs).toEqual([]);
    expect(history).toEqual([]);
    expect(screen).toBe(`   \r\n${PROMPT}`);
  });

  it('walks the history with the arrows and shows an empty line past the newest', () => {
    const up = '\x1b[A';
    const down = '\x1b[B';
    const walk = feed(['ls\r', 'date\r', up, up, up]);
    expect(walk.state.typed).toBe('ls');
    expect(feed([down], walk.history, walk.state).state.typed).toBe('date');
    const past = feed([down, down], walk.history, walk.state);
    expect(past.state.typed).toBe('');
    expect(past.screen.endsWith(`\r\x1b[K${PROMPT}`)).toBe(true);
    // Recalled text is the typed line: Enter runs it.
    expect(feed([up, up, '\r'], walk.history, FRESH_LINE).runs).toEqual([]);
    expect(feed(['\x1b[B', '\r'], ['ls', 'date'], FRESH_LINE).runs).toEqual(['ls']);
  });

  it('keeps the history within its bound, dropping the oldest', () => {
    const history = Array.from({ length: HISTORY_LIMIT }, (_, i) => `echo ${i}`);
    const { state } = feed(['newest\r'], history, { typed: '', position: HISTORY_LIMIT });
    expect(history).toHaveLength(HISTORY_LIMIT);
    expect(history[0]).toBe('echo 1');
    expect(history.at(-1)).toBe('newest');
    expect(feed(['\x1b[A'], history, state).state.typed).toBe('newest');
  });
});
