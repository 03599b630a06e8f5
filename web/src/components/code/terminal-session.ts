// One terminal widget in its panel: the line editor over xterm, fitted to its host.
import { FitAddon } from '@xterm/addon-fit';
import { Terminal } from '@xterm/xterm';
import { TERMINAL_OPTIONS } from './appearance';
import { applyKey, FRESH_LINE, splitKeys, type LineState } from './terminal-input';
import { BANNER, PROMPT, type CommandResult } from './terminal-text';

const asRows = (lines: readonly string[]) => lines.map((l) => l.replace(/\r?\n/g, '\r\n')).join('\r\n');

export class TerminalSession {
  private readonly term = new Terminal(TERMINAL_OPTIONS);
  private readonly fitter = new FitAddon();
  private readonly observer: ResizeObserver;
  private line: LineState = FRESH_LINE;

  // `history` is the visit's, shared by every session; `run` reads the view's current state.
  constructor(
    host: HTMLElement,
    private readonly history: string[],
    private readonly run: (line: string) => CommandResult,
  ) {
    this.term.loadAddon(this.fitter);
    this.term.open(host);
    this.fit();
    this.observer = new ResizeObserver(() => this.fit());
    this.observer.observe(host);
    this.term.onData((piece) => this.feed(piece));
    this.term.write(`${asRows(BANNER)}\r\n${PROMPT}`);
  }

  private feed(piece: string) {
    for (const key of splitKeys(piece)) {
      const { state, effects } = applyKey(this.line, key, this.history);
      this.line = state;
      for (const effect of effects) {
        if ('write' in effect) this.term.write(effect.write);
        else this.runLine(effect.run);
      }
    }
  }

  private runLine(line: string) {
    const result = this.run(line);
    if ('clear' in result) this.term.clear();
    else if (result.lines.length > 0) this.term.write(`${asRows(result.lines)}\r\n`);
  }

  // Lines of output above the prompt; what is being typed stays on the prompt line.
  print(lines: readonly string[]) {
    this.term.write(`\r\x1b[2K${asRows(lines)}\r\n${PROMPT}${this.line.typed}`);
  }

  clear() {
    this.term.clear();
  }

  fit() {
    try {
      this.fitter.fit();
    } catch {
      // A host without a size yet; the next resize fits again.
    }
  }

  dispose() {
    this.observer.disconnect();
    this.term.dispose();
  }
}
