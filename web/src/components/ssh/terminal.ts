// Lines of the terminal modal. A terminal keeps only its newest lines: one command can print
// millions (`yes`), and every kept line costs memory and work on each change.
import type { SshHost } from '../../lib/native-records';

export const MAX_TERMINAL_LINES = 5000;

export const address = (host: Pick<SshHost, 'username' | 'host'>) => `${host.username}@${host.host}`;

export interface TerminalLog {
  // The oldest lines first, at most MAX_TERMINAL_LINES of them.
  lines: readonly string[];
  // How many lines were left out before the first kept one.
  dropped: number;
}

// Lines to add, with how many lines came before them that are left out.
export interface AddedLines {
  lines: string[];
  skipped: number;
}

export const droppedText = (count: number) => `… 已省略较早的 ${count.toLocaleString('en-US')} 行输出 …`;

export function openingLog(host: SshHost): TerminalLog {
  return { lines: [`已连接到 ${address(host)}:${host.port}`, ''], dropped: 0 };
}

const previousLineFeed = (text: string, before: number) => (before <= 0 ? -1 : text.lastIndexOf('\n', before - 1));

// The last `max` lines of a text split at line feeds, and how many came before them: the split
// is made only where lines are kept, so an output of millions of lines costs one scan.
export function tailLines(text: string, max: number): AddedLines {
  // The line feed before the oldest kept line.
  let cut = text.length;
  for (let kept = 0; kept < max && cut >= 0; kept++) cut = previousLineFeed(text, cut);
  if (cut < 0) return { lines: text.split('\n'), skipped: 0 };
  let skipped = 1;
  for (let at = text.indexOf('\n'); at < cut; at = text.indexOf('\n', at + 1)) skipped++;
  return { lines: text.slice(cut + 1).split('\n'), skipped };
}

// `added` after the log's lines, `skipped` more lines left out before them, and the oldest beyond
// the bound dropped.
export function appendLines(log: TerminalLog, added: readonly string[], skipped = 0, max = MAX_TERMINAL_LINES): TerminalLog {
  const lines = [...log.lines, ...added];
  const over = Math.max(0, lines.length - max);
  return { lines: over > 0 ? lines.slice(over) : lines, dropped: log.dropped + skipped + over };
}

// What one command's output adds: its lines (or "(无输出)") and the empty line that closes the
// record, at most `max` of them, and how many of its lines were left out before them.
export function outputRecord(output: string, max = MAX_TERMINAL_LINES): AddedLines {
  if (output === '') return { lines: ['(无输出)', ''], skipped: 0 };
  const { lines, skipped } = tailLines(output, max - 1);
  return { lines: [...lines, ''], skipped };
}
