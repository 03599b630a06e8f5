// Lines of the terminal modal. A terminal keeps only its newest lines, each cut to a length, up
// to a total of characters: one command can print millions of lines (`yes`) or one line of
// hundreds of megabytes, and every kept character costs memory and work on each change.
import type { SshHost } from '../../lib/native-records';

export interface TerminalBounds {
  lines: number;
  // Of one line; the rest is left out with a mark saying how much.
  lineChars: number;
  // Of all kept lines together.
  chars: number;
}

export const TERMINAL_BOUNDS: TerminalBounds = { lines: 5000, lineChars: 10_000, chars: 2_000_000 };

export const address = (host: Pick<SshHost, 'username' | 'host'>) => `${host.username}@${host.host}`;

export interface TerminalLog {
  // The oldest lines first, within TERMINAL_BOUNDS.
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

export const cutText = (count: number) => `… 此行已省略 ${count.toLocaleString('en-US')} 个字符 …`;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A copy that shares no memory with its source: a script engine keeps a substring's whole source
// alive, and a kept line must not hold on to a command's whole output.
const detached = (text: string) => decoder.decode(encoder.encode(text));

// The line's first `max` characters and the mark of how many more it had.
export function capLine(line: string, max = TERMINAL_BOUNDS.lineChars): string {
  if (line.length <= max) return line;
  // Not between the halves of a surrogate pair.
  const end = /[\uD800-\uDBFF]/.test(line[max - 1]) ? max - 1 : max;
  return `${detached(line.slice(0, end))} ${cutText(line.length - end)}`;
}

const charsOf = (lines: readonly string[]) => lines.reduce((sum, line) => sum + line.length, 0);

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
// the bounds dropped.
export function appendLines(log: TerminalLog, added: readonly string[], skipped = 0, bounds = TERMINAL_BOUNDS): TerminalLog {
  const lines = [...log.lines, ...added];
  let over = Math.max(0, lines.length - bounds.lines);
  let chars = charsOf(lines) - charsOf(lines.slice(0, over));
  while (over < lines.length && chars > bounds.chars) chars -= lines[over++].length;
  return { lines: over > 0 ? lines.slice(over) : lines, dropped: log.dropped + skipped + over };
}

// What one command's output adds: its lines (or "(无输出)"), each cut to its bound, and the empty
// line that closes the record, within the bounds; and how many of its lines were left out before
// them.
export function outputRecord(output: string, bounds = TERMINAL_BOUNDS): AddedLines {
  if (output === '') return { lines: ['(无输出)', ''], skipped: 0 };
  const tail = tailLines(output, bounds.lines - 1);
  const cut = tail.lines.map((line) => capLine(line, bounds.lineChars));
  let first = cut.length;
  let chars = 0;
  while (first > 0 && chars + cut[first - 1].length <= bounds.chars) chars += cut[--first].length;
  const lines = detached(cut.slice(first).join('\n')).split('\n');
  return { lines: [...lines, ''], skipped: tail.skipped + first };
}
