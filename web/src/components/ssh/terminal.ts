// Lines of the terminal modal. A terminal keeps only its newest lines, each cut to a length, up
// to a total of characters: one command can print millions of lines (`yes`) or one line of
// hundreds of megabytes, and every kept character costs memory and work on each change.
import { charBoundary } from '../../lib/char-boundary';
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

// A kept line, or the mark of lines left out at its place: the character bound can leave out the
// start of an output while the lines before that output stay.
export type TerminalLine = string | { leftOut: number };

export interface TerminalLog {
  // The oldest lines first, within TERMINAL_BOUNDS.
  lines: readonly TerminalLine[];
  // How many lines were left out before the first kept one.
  dropped: number;
  // The number of the first kept line, marks counted as one: a line keeps its number (and with it
  // its measured height) while older ones go.
  start: number;
}

// Lines to add, with how many lines came before them that are left out.
export interface AddedLines {
  lines: string[];
  skipped: number;
}

export const droppedText = (count: number) => `… 已省略较早的 ${count.toLocaleString('en-US')} 行输出 …`;

export const cutText = (count: number) => `… 此行已省略 ${count.toLocaleString('en-US')} 个字符 …`;

export const lineText = (line: TerminalLine) => (typeof line === 'string' ? line : droppedText(line.leftOut));

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A copy that shares no memory with its source: a script engine keeps a substring's whole source
// alive, and a kept line must not hold on to a command's whole output.
const detached = (text: string) => decoder.decode(encoder.encode(text));

// The line's first `max` characters and the mark of how many more it had.
export function capLine(line: string, max = TERMINAL_BOUNDS.lineChars): string {
  if (line.length <= max) return line;
  const end = charBoundary(line, max);
  return `${detached(line.slice(0, end))} ${cutText(line.length - end)}`;
}

// A mark is no output: it counts towards the line bound only.
const charsIn = (line: TerminalLine) => (typeof line === 'string' ? line.length : 0);

const charsOf = (lines: readonly TerminalLine[]) => lines.reduce((sum, line) => sum + charsIn(line), 0);

const linesOf = (lines: readonly TerminalLine[]) => lines.reduce((sum, line) => sum + (typeof line === 'string' ? 1 : line.leftOut), 0);

export function openingLog(host: SshHost): TerminalLog {
  return { lines: [`已连接到 ${address(host)}:${host.port}`, ''], dropped: 0, start: 0 };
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

// The added lines after the log's, marked where lines were left out before them, and the oldest
// beyond the bounds dropped.
export function appendLines(log: TerminalLog, added: AddedLines, bounds = TERMINAL_BOUNDS): TerminalLog {
  const lines: TerminalLine[] = [...log.lines, ...(added.skipped > 0 ? [{ leftOut: added.skipped }] : []), ...added.lines];
  let over = Math.max(0, lines.length - bounds.lines);
  let chars = charsOf(lines) - charsOf(lines.slice(0, over));
  while (over < lines.length && chars > bounds.chars) chars -= charsIn(lines[over++]);
  // A mark left first joins the count above all kept lines.
  while (over < lines.length && typeof lines[over] !== 'string') over++;
  const dropped = log.dropped + linesOf(lines.slice(0, over));
  return { lines: over > 0 ? lines.slice(over) : lines, dropped, start: log.start + over };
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
