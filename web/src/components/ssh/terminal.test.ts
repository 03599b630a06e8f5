import { describe, expect, it } from 'vitest';
import { appendLines, droppedText, outputRecord, tailLines, type TerminalLog } from './terminal';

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
  const log: TerminalLog = { lines: ['已连接到 root@h:22', ''], dropped: 0 };

  it.each([
    ['an output within the bound', 'bin\nboot', 10, ['已连接到 root@h:22', '', '$ ls', 'bin', 'boot', ''], 0],
    ['no output', '', 10, ['已连接到 root@h:22', '', '$ ls', '(无输出)', ''], 0],
    ['older lines dropped first', 'bin\nboot', 5, ['', '$ ls', 'bin', 'boot', ''], 1],
    ['an output beyond the bound keeps its end and the closing line', '1\n2\n3\n4\n5\n6', 4, ['4', '5', '6', ''], 6],
  ])('%s', (_case, output, max, lines, dropped) => {
    const record = outputRecord(output, max);
    const after = appendLines(appendLines(log, ['$ ls'], 0, max), record.lines, record.skipped, max);
    expect(after).toEqual({ lines, dropped });
  });

  it('counts dropped lines across commands and says how many', () => {
    let current = log;
    for (let i = 0; i < 3; i++) current = appendLines(current, ['a', 'b', 'c'], 0, 4);
    expect(current).toEqual({ lines: ['c', 'a', 'b', 'c'], dropped: 7 });
    expect(droppedText(4_000_001)).toBe('… 已省略较早的 4,000,001 行输出 …');
  });
});
