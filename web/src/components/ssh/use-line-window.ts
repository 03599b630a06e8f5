// The windowed lines of a scrolling body: which lines are elements for the body's scroll place
// and size, their measured heights, and following the end as lines arrive.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { estimatedHeight, lineOffsets, visibleSpan, type LineSpan, type TextMetrics } from './line-window';

interface Viewport {
  // The body's scroll place in the list's coordinates, and its visible height.
  top: number;
  height: number;
  metrics: TextMetrics;
}

export interface LineWindow extends LineSpan {
  onScroll(): void;
  // Scrolls to the end and stays there until the user scrolls away.
  follow(): void;
}

// A narrow character of the usual monospace faces is 0.6 em wide.
const CHAR_EM = 0.6;
// How far beyond the visible part lines are elements, in visible heights.
const MARGIN_VIEWS = 1;

function readViewport(body: HTMLElement, list: HTMLElement): Viewport | null {
  // Not laid out (a page without layout): every line stays an element.
  if (body.clientHeight <= 0) return null;
  const style = getComputedStyle(list);
  const fontSize = parseFloat(style.fontSize);
  const rowHeight = parseFloat(style.lineHeight);
  if (!(fontSize > 0 && rowHeight > 0)) return null;
  return {
    top: body.getBoundingClientRect().top - list.getBoundingClientRect().top,
    height: body.clientHeight,
    metrics: { width: list.clientWidth, rowHeight, charWidth: fontSize * CHAR_EM },
  };
}

const sameViewport = (a: Viewport | null, b: Viewport | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    Math.abs(a.top - b.top) < 0.5 &&
    a.height === b.height &&
    a.metrics.width === b.metrics.width &&
    a.metrics.rowHeight === b.metrics.rowHeight &&
    a.metrics.charWidth === b.metrics.charWidth);

// `firstKey` numbers the first of `lines`: a line keeps its number, and so its measured height,
// when older lines are dropped before it. The list element holds the line elements only.
export function useLineWindow(
  body: RefObject<HTMLElement>,
  list: RefObject<HTMLElement>,
  lines: readonly string[],
  firstKey: number,
): LineWindow {
  const [viewport, setViewport] = useState<Viewport | null>(null);
  const [measuredVersion, setMeasuredVersion] = useState(0);
  // Heights by line number, for one width and face: at another they are of no use.
  const heights = useRef({ metrics: '', measured: new Map<number, number>(), estimated: new Map<number, number>() });
  const following = useRef(true);
  // Where the body was last scrolled to follow the end: its own scroll event is no user's.
  const placed = useRef<number | null>(null);
  const metrics = viewport?.metrics ?? null;

  const offsets = useMemo(() => {
    if (!metrics) return null;
    const face = `${metrics.width}/${metrics.rowHeight}/${metrics.charWidth}`;
    if (heights.current.metrics !== face) heights.current = { metrics: face, measured: new Map(), estimated: new Map() };
    const { measured, estimated } = heights.current;
    // Lines dropped before the first are forgotten.
    for (const map of [measured, estimated]) {
      if (map.size > lines.length * 2) for (const key of map.keys()) if (key < firstKey) map.delete(key);
    }
    return lineOffsets(
      lines.map((line, i) => {
        const key = firstKey + i;
        const known = measured.get(key) ?? estimated.get(key);
        if (known !== undefined) return known;
        const guess = estimatedHeight(line, metrics);
        estimated.set(key, guess);
        return guess;
      }),
    );
    // measuredVersion: a line's measured height changed.
  }, [lines, firstKey, metrics, measuredVersion]);

  const span: LineSpan =
    offsets && viewport
      ? visibleSpan(offsets, viewport.top, viewport.height, viewport.height * MARGIN_VIEWS)
      : { first: 0, end: lines.length, before: 0, after: 0 };

  const sync = useCallback(() => {
    const b = body.current;
    const l = list.current;
    if (!b || !l) return;
    if (following.current) {
      b.scrollTop = b.scrollHeight;
      placed.current = b.scrollTop;
    }
    const next = readViewport(b, l);
    setViewport((current) => (sameViewport(current, next) ? current : next));
  }, [body, list]);

  // After every render: measure the line elements, then read where the body stands.
  useLayoutEffect(() => {
    const l = list.current;
    if (l && metrics) {
      const { measured, estimated } = heights.current;
      let changed = false;
      Array.from(l.children).forEach((child, i) => {
        const key = firstKey + span.first + i;
        const height = child.getBoundingClientRect().height;
        const known = measured.get(key) ?? estimated.get(key);
        measured.set(key, height);
        if (known === undefined || Math.abs(known - height) >= 0.5) changed = true;
      });
      if (changed) setMeasuredVersion((v) => v + 1);
    }
    sync();
  });

  useEffect(() => {
    window.addEventListener('resize', sync);
    return () => window.removeEventListener('resize', sync);
  }, [sync]);

  const onScroll = useCallback(() => {
    const b = body.current;
    // Lines measured taller than their estimate can grow the list between the body's scroll to
    // the end and its scroll event; only a scroll of the user's own decides whether to follow.
    if (b && (placed.current === null || Math.abs(b.scrollTop - placed.current) >= 1)) {
      following.current = b.scrollTop + b.clientHeight >= b.scrollHeight - 2;
      placed.current = null;
    }
    sync();
  }, [body, sync]);

  const follow = useCallback(() => {
    following.current = true;
    sync();
  }, [sync]);

  return { ...span, onScroll, follow };
}
