import { describe, expect, it } from 'vitest';
import { estimatedHeight, lineOffsets, visibleSpan } from './line-window';

describe('estimated line heights', () => {
  // 10 columns of 8 px, rows of 20 px.
  const metrics = { width: 80, rowHeight: 20, charWidth: 8 };
  it.each([
    ['an empty line keeps one row', '', 20],
    ['a full row', 'x'.repeat(10), 20],
    ['one more character wraps', 'x'.repeat(11), 40],
    ['wide characters take two columns', '中'.repeat(6), 40],
  ])('%s', (_case, line, height) => expect(estimatedHeight(line, metrics)).toBe(height));
});

describe('the visible span', () => {
  // Lines of 20 px but the third, of 60: tops 0, 20, 40, 100, 120.
  const offsets = lineOffsets([20, 20, 60, 20, 20]);
  it.each([
    ['from the top', 0, 30, 0, { first: 0, end: 2, before: 0, after: 100 }],
    ['a line ending at the top is left out', 20, 20, 0, { first: 1, end: 2, before: 20, after: 100 }],
    ['inside a tall line', 50, 10, 0, { first: 2, end: 3, before: 40, after: 40 }],
    ['the margin adds lines on both sides', 50, 10, 55, { first: 0, end: 4, before: 0, after: 20 }],
    ['past the end', 500, 50, 0, { first: 5, end: 5, before: 140, after: 0 }],
    ['the whole list', -10, 1000, 0, { first: 0, end: 5, before: 0, after: 0 }],
  ])('%s', (_case, top, height, margin, span) => expect(visibleSpan(offsets, top, height, margin)).toEqual(span));

  it('an empty list has nothing to show', () => {
    expect(visibleSpan(lineOffsets([]), 0, 100, 100)).toEqual({ first: 0, end: 0, before: 0, after: 0 });
  });
});
