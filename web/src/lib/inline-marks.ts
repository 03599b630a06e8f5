// Inline marks of text a model or the web service sends (code spans, bold, italic, links), found
// in one pass. Each mark ends at the first closing character after its opening, so a closing
// character is looked for once however many openings precede it: the time is linear in the text,
// where a backtracking pattern takes time that grows with the square of unclosed openings.

export type MarkKind = 'code' | 'bold' | 'italic' | 'link';

export type InlineSpan =
  | { kind: 'text' | 'code' | 'bold' | 'italic'; text: string }
  | { kind: 'link'; text: string; target: string };

// The next index at or after `start` of a character `accepts` takes, or -1. Queries of increasing
// `start` reuse the last answer while it still lies ahead, so they read each character once.
export function nextIndexFinder(text: string, accepts: (ch: string) => boolean): (start: number) => number {
  let searchedFrom = -1;
  let found = -1;
  return (start) => {
    if (searchedFrom >= 0 && start >= searchedFrom && (found === -1 || start <= found)) return found;
    searchedFrom = start;
    found = -1;
    for (let i = start; i < text.length; i++) {
      if (accepts(text[i])) {
        found = i;
        break;
      }
    }
    return found;
  };
}

const WHITE_SPACE = /\s/;

// The marks of `text`, earliest first; at one position they are tried in the order code, bold,
// italic, link, among those `kinds` names. Text between marks is plain.
//   code:   `x`       one or more characters other than a backquote
//   bold:   **x**     one or more characters other than an asterisk
//   italic: *x*       one or more characters other than an asterisk or a line feed
//   link:   [x](y)    a label without "]", a target without white space or ")"
export function scanInline(text: string, kinds: readonly MarkKind[]): InlineSpan[] {
  const backquote = nextIndexFinder(text, (c) => c === '`');
  const asterisk = nextIndexFinder(text, (c) => c === '*');
  const italicEnd = nextIndexFinder(text, (c) => c === '*' || c === '\n');
  const bracket = nextIndexFinder(text, (c) => c === ']');
  const targetEnd = nextIndexFinder(text, (c) => c === ')' || WHITE_SPACE.test(c));

  // Each returns the mark at `at` and the index after it, or null.
  const tries: Record<MarkKind, (at: number) => [InlineSpan, number] | null> = {
    code: (at) => {
      if (text[at] !== '`') return null;
      const end = backquote(at + 1);
      return end > at + 1 ? [{ kind: 'code', text: text.slice(at + 1, end) }, end + 1] : null;
    },
    bold: (at) => {
      if (text[at] !== '*' || text[at + 1] !== '*') return null;
      const end = asterisk(at + 2);
      return end > at + 2 && text[end + 1] === '*' ? [{ kind: 'bold', text: text.slice(at + 2, end) }, end + 2] : null;
    },
    italic: (at) => {
      if (text[at] !== '*') return null;
      const end = italicEnd(at + 1);
      return end > at + 1 && text[end] === '*' ? [{ kind: 'italic', text: text.slice(at + 1, end) }, end + 1] : null;
    },
    link: (at) => {
      if (text[at] !== '[') return null;
      const close = bracket(at + 1);
      if (close <= at + 1 || text[close + 1] !== '(') return null;
      const end = targetEnd(close + 2);
      if (end <= close + 2 || text[end] !== ')') return null;
      return [{ kind: 'link', text: text.slice(at + 1, close), target: text.slice(close + 2, end) }, end + 1];
    },
  };
  const order = (['code', 'bold', 'italic', 'link'] as const).filter((k) => kinds.includes(k)).map((k) => tries[k]);

  const spans: InlineSpan[] = [];
  let plainFrom = 0;
  let at = 0;
  while (at < text.length) {
    let found: [InlineSpan, number] | null = null;
    for (const attempt of order) {
      found = attempt(at);
      if (found) break;
    }
    if (!found) {
      at++;
      continue;
    }
    if (at > plainFrom) spans.push({ kind: 'text', text: text.slice(plainFrom, at) });
    spans.push(found[0]);
    at = plainFrom = found[1];
  }
  if (plainFrom < text.length) spans.push({ kind: 'text', text: text.slice(plainFrom) });
  return spans;
}
