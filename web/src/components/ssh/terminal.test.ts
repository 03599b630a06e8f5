import { describe, expect, it } from 'vitest';
import {
  appendLines,
  capLine,
  cutText,
  droppedText,
  lineText,
  outputRecord,
  tailLines,
  TERMINAL_BOUNDS,
  type TerminalBounds,
  type TerminalLine,
  type TerminalLog,
} from './terminal';

describe('the last lines of an output', () => {
  it.each([
    ['fewer lines than kept', 'a\nb', 3, ['a', 'b'], 0],
    ['exactly as many', 'a\nb\nc', 3, ['a', 'b', 'c'], 0],
    ['one more', 'a\nb\nc\nd', 3, ['b', 'c', 'd'], 1],
    ['a trailing line feed ends in an empty line', 'a\nb\nc\n', 2, ['c', ''], 2],
    ['a leading line feed starts with an empty line', '\nx', 3, ['', 'x'], 0],
    ['the empty first line is counted', '\nx', 1, ['x'], 1],
    ['only line feeds', '\n\n\n', 2, ['', ''], 2],
    ['one line', 'abc', 1, ['abc'], 0],
  ])('%s', (_case, text, max, lines, skipped) => {
    expect(tailLines(text, max)).toEqual({ lines, skipped });
    // The same lines as splitting the whole text.
    const all = text.split('\n');
    expect([all.length - lines.length, all.slice(-max)]).toEqual([skipped, lines]);
  });

  it('counts four million lines and keeps only the last ones', () => {
    const { lines, skipped } = tailLines('y\n'.repeat(4_000_000), 5);
    expect(lines).toEqual(['y', 'y', 'y', 'y', '']);
    expect(skipped).toBe(3_999_996);
  });
});

describe('the terminal log', () => {
  // The opening lines: 14 characters, then none.
  const log: TerminalLog = { lines: ['已连接到 root@h:22', ''], dropped: 0, start: 0 };
  const ran = (output: string, bounds: TerminalBounds) =>
    appendLines(appendLines(log, { lines: ['$ x'], skipped: 0 }, bounds), outputRecord(output, bounds), bounds);
  const lineBound = (lines: number) => ({ ...TERMINAL_BOUNDS, lines });
  const charBound = (chars: number) => ({ ...TERMINAL_BOUNDS, chars });
  const sevens = 'aaaaaaa\nbbbbbbb\nccccccc';

  it.each<[string, string, TerminalBounds, TerminalLine[], number, number]>([
    ['an output within the bounds', 'bin\nboot', lineBound(10), ['已连接到 root@h:22', '', '$ x', 'bin', 'boot', ''], 0, 0],
    ['no output', '', lineBound(10), ['已连接到 root@h:22', '', '$ x', '(无输出)', ''], 0, 0],
    ['older lines dropped first', 'bin\nboot', lineBound(5), ['', '$ x', 'bin', 'boot', ''], 1, 1],
    ['an output beyond the line bound keeps its end; the lines before it go too', '1\n2\n3\n4\n5\n6', lineBound(4),
      ['4', '5', '6', ''], 6, 4],
    // The output keeps 14 of its 21 characters; the opening line goes, the command's stays.
    ['the character bound leaves out the start of an output where it was', sevens, charBound(20),
      ['', '$ x', { leftOut: 1 }, 'bbbbbbb', 'ccccccc', ''], 1, 1],
    ['an output that fills the character bound takes the lines before it along', sevens, charBound(14),
      ['bbbbbbb', 'ccccccc', ''], 4, 4],
  ])('%s', (_case, output, bounds, lines, dropped, start) => {
    expect(ran(output, bounds)).toEqual({ lines, dropped, start });
  });

  it('a mark that comes first joins the count above all kept lines', () => {
    const before = ran(sevens, charBound(20));
    const after = appendLines(before, { lines: ['$ y'], skipped: 0 }, { ...charBound(20), lines: 5 });
    expect(after).toEqual({ lines: ['bbbbbbb', 'ccccccc', '', '$ y'], dropped: 4, start: 4 });
    expect(before.lines.map(lineText).slice(2, 3)).toEqual(['… 已省略较早的 1 行输出 …']);
  });

  // Lines of at most 4 characters; the mark of a cut line counts towards the total.
  const cutAt4 = { lines: 100, lineChars: 4, chars: 100 };
  const nineInAll = { lines: 100, lineChars: 4, chars: 9 };
  it.each([
    ['a long line keeps its start and says how much was cut', 'abcdefgh', cutAt4, ['abcd … 此行已省略 4 个字符 …', ''], 0],
    ['a surrogate pair is not split', 'abc😀def', cutAt4, ['abc … 此行已省略 5 个字符 …', ''], 0],
    ['lines beyond the total are left out, oldest first', 'aaa\nbbb\nccc\nddd\neee', nineInAll, ['ccc', 'ddd', 'eee', ''], 2],
  ])('%s', (_case, output, bounds, lines, skipped) => {
    expect(outputRecord(output, bounds)).toEqual({ lines, skipped });
  });

  it('one line of 200 MB keeps its first 10,000 characters', () => {
    const line = 'x'.repeat(200_000_000);
    const { lines, skipped } = outputRecord(`${line}\nend`);
    expect([lines[0].length, lines.slice(1), skipped]).toEqual([10_000 + 1 + cutText(199_990_000).length, ['end', ''], 0]);
    expect(lines[0].endsWith('… 此行已省略 199,990,000 个字符 …')).toBe(true);
    expect(capLine(line.slice(0, 10_000))).toHaveLength(10_000);
  });

  it('the log drops its oldest lines beyond the total of characters', () => {
    const after = appendLines({ lines: ['aaaa', 'bb'], dropped: 3, start: 3 }, { lines: ['cccc', 'dddd'], skipped: 0 }, { ...nineInAll, chars: 10 });
    expect(after).toEqual({ lines: ['bb', 'cccc', 'dddd'], dropped: 4, start: 4 });
  });

  it('counts dropped lines across commands and says how many', () => {
    let current = log;
    for (let i = 0; i < 3; i++) current = appendLines(current, { lines: ['a', 'b', 'c'], skipped: 0 }, lineBound(4));
    expect(current).toEqual({ lines: ['c', 'a', 'b', 'c'], dropped: 7, start: 7 });
    expect(droppedText(4_000_001)).toBe('… 已省略较早的 4,000,001 行输出 …');
  });
});
