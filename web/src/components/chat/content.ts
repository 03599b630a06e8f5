// A message's content as plain data: fenced code blocks, image lines and inline marks. The
// renderer turns these into React text and elements, so markup in a message is never interpreted.
// Content comes from a model: every reading here is a single pass, linear in the content's length,
// and a reply that grows as it streams is read only where it grew.
import { isImageAddress } from '../../lib/image-address';
import { scanInline } from '../../lib/inline-marks';
import { GrowingLine, LONG_LINE } from './growing-line';

export type Span = { kind: 'text' | 'code' | 'bold'; text: string };

export type Line = { kind: 'image'; alt: string; url: string } | { kind: 'text'; spans: Span[] };

export type ContentPart = { kind: 'code'; language: string; code: string } | { kind: 'lines'; lines: Line[] };

const FENCE = '```';
const WORD_CHARACTER = /\w/;

export function parseSpans(line: string): Span[] {
  return scanInline(line, ['code', 'bold']) as Span[];
}

// The first image mark of a line, "![alt](url)" with an alt free of "]" and a non-empty url free
// of ")", or null. An opening whose "]" is not followed by "(" or whose url is empty fails, and so
// does every opening before that "]": the search goes on after it.
export function firstImageMark(line: string): { alt: string; url: string } | null {
  let from = 0;
  for (let open = line.indexOf('![', from); open >= 0; open = line.indexOf('![', from)) {
    const close = line.indexOf(']', open + 2);
    if (close < 0) return null;
    from = close + 1;
    if (line[close + 1] !== '(') continue;
    const end = line.indexOf(')', close + 2);
    if (end < 0) return null;
    if (end > close + 2) return { alt: line.slice(open + 2, close), url: line.slice(close + 2, end) };
  }
  return null;
}

// A line holding an image mark is that image alone. Only web, inline image and object addresses
// are images (image-origin.ts tells which of them load at once): a mark with any other address
// stays as the text it was written as.
export function parseLine(line: string): Line {
  const image = firstImageMark(line);
  if (image && isImageAddress(image.url)) return { kind: 'image', ...image };
  return { kind: 'text', spans: parseSpans(line) };
}

// Lines of a text part go in groups of this many, so that while a reply grows only its last group
// is read and drawn again. Two groups in a row are one text with a line break between them.
export const LINE_GROUP = 64;

function lineGroups(lines: Line[]): ContentPart[] {
  const groups: ContentPart[] = [];
  for (let i = 0; i < lines.length; i += LINE_GROUP) groups.push({ kind: 'lines', lines: lines.slice(i, i + LINE_GROUP) });
  return groups;
}

function indexOrEnd(text: string, character: string, from: number): number {
  const at = text.indexOf(character, from);
  return at < 0 ? text.length : at;
}

// Where the search for a fence stands: looking for an opening, reading its language word, or
// looking for the closing in the block's body.
type FenceMode = 'text' | 'language' | 'body';

// Reads content as it grows, each character once: fenced blocks, left to right, are three
// backquotes, an optional language word, an optional line feed, then the shortest text up to the
// next three backquotes. An opening without a closing is text, and so is everything after it (no
// later opening can close either), until a closing arrives. Complete lines are read once; only the
// line still growing is read again when the parts are asked for, and only while it is short: a
// longer one is drawn as plain text until it ends.
export class ContentParser {
  // Parts before the tail, the text after the last closed block.
  private readonly finished: ContentPart[] = [];
  // The tail's text, read whole only when a block closes in it.
  private tail = '';
  private tailLength = 0;
  private mode: FenceMode = 'text';
  // Backquotes in a row up to here, counted from where the search for a fence began.
  private ticks = 0;
  // Positions in the tail of the open fence, the end of its language word and its body.
  private open = -1;
  private languageEnd = -1;
  private body = -1;
  // The tail's complete lines: full groups, then the lines of the group that is not full yet.
  private groups: ContentPart[] = [];
  private lines: Line[] = [];
  // The tail's last line so far.
  private line = new GrowingLine();
  private cached: ContentPart[] | null = null;

  append(piece: string): void {
    if (!piece) return;
    this.cached = null;
    // Where the piece's share of the current tail, and of its current line, begins.
    let from = 0;
    let lineFrom = 0;
    // The piece's next backquote and line feed (its length when there is none): outside a
    // language word only these move the search, so the text between them is skipped.
    let tick = -1;
    let lineBreak = -1;
    for (let j = 0; j < piece.length; j++) {
      if (this.mode !== 'language') {
        if (tick < j) tick = indexOrEnd(piece, '`', j);
        if (lineBreak < j) lineBreak = indexOrEnd(piece, '\n', j);
        const next = Math.min(tick, lineBreak);
        if (next > j) this.ticks = 0;
        j = next;
        if (j === piece.length) break;
      }
      const character = piece[j];
      if (character === '\n') {
        this.line.add(piece.slice(lineFrom, j));
        this.endLine();
        lineFrom = j + 1;
      }
      if (this.closesAt(character, this.tailLength + j - from)) {
        this.tail += piece.slice(from, j + 1);
        this.closeBlock(this.tailLength + j - from - 2);
        from = lineFrom = j + 1;
      }
    }
    this.tail += piece.slice(from);
    this.tailLength += piece.length - from;
    this.line.add(piece.slice(lineFrom));
  }

  // The parts so far. While the content grows (`ended` false) its last line may still go on, and
  // a long one is drawn as plain text; once it has ended that line is read like any other.
  parts(ended = false): ContentPart[] {
    if (this.cached && !ended) return this.cached;
    const parts = [...this.finished];
    if (this.tailLength > 0) parts.push(...this.groups, { kind: 'lines', lines: [...this.lines, this.lastLine(ended)] });
    if (!ended) this.cached = parts;
    return parts;
  }

  private lastLine(ended: boolean): Line {
    if (!ended && this.line.length > LONG_LINE) return { kind: 'text', spans: this.line.pieces() };
    return parseLine(this.line.text());
  }

  // Moves the fence search over one character at `at` in the tail; true when it closes a block.
  private closesAt(character: string, at: number): boolean {
    if (this.mode === 'language') {
      if (WORD_CHARACTER.test(character)) return false;
      this.mode = 'body';
      this.languageEnd = at;
      this.ticks = 0;
      if (character === '\n') {
        this.body = at + 1;
        return false;
      }
      // Any other character is the body's first.
      this.body = at;
    }
    if (character !== '`') {
      this.ticks = 0;
      return false;
    }
    this.ticks += 1;
    if (this.ticks < FENCE.length) return false;
    if (this.mode === 'body') return true;
    this.mode = 'language';
    this.open = at - FENCE.length + 1;
    return false;
  }

  private closeBlock(close: number): void {
    const { tail, open } = this;
    if (open > 0) this.finished.push(...lineGroups(tail.slice(0, open).split('\n').map(parseLine)));
    this.finished.push({
      kind: 'code',
      language: tail.slice(open + FENCE.length, this.languageEnd),
      code: tail.slice(this.body, close).trim(),
    });
    this.tail = '';
    this.tailLength = 0;
    this.mode = 'text';
    this.ticks = 0;
    this.open = this.languageEnd = this.body = -1;
    this.groups = [];
    this.lines = [];
    this.line = new GrowingLine();
  }

  private endLine(): void {
    this.lines.push(parseLine(this.line.text()));
    this.line = new GrowingLine();
    if (this.lines.length < LINE_GROUP) return;
    this.groups.push({ kind: 'lines', lines: this.lines });
    this.lines = [];
  }
}

export function parseContent(content: string): ContentPart[] {
  const parser = new ContentParser();
  parser.append(content);
  return parser.parts(true);
}
