// The line a streamed reply is still writing, kept in pieces of a fixed size. Reading it whole
// at every drawing costs the square of its length as it grows; past LONG_LINE characters the
// parser draws it as these pieces of plain text until it ends, and as only the last piece
// changes, a drawing then costs the same however long the line is.
import { charBoundary } from '../../lib/char-boundary';

// A piece as the span of plain text it is drawn as.
export type TextPiece = { kind: 'text'; text: string };

export const LONG_LINE = 8 * 1024;
const PIECE = 4 * 1024;

export class GrowingLine {
  // Full pieces as the spans they are drawn as, then the text after them.
  private readonly full: TextPiece[] = [];
  private rest = '';
  length = 0;

  add(text: string): void {
    this.length += text.length;
    let from = 0;
    while (this.rest.length + text.length - from >= PIECE) {
      const end = charBoundary(text, from + PIECE - this.rest.length);
      this.full.push({ kind: 'text', text: this.rest + text.slice(from, end) });
      this.rest = '';
      from = end;
    }
    this.rest += text.slice(from);
  }

  text(): string {
    return this.full.map((span) => span.text).join('') + this.rest;
  }

  // The line as plain text, its full pieces the same spans at every call.
  pieces(): TextPiece[] {
    return this.rest ? [...this.full, { kind: 'text', text: this.rest }] : [...this.full];
  }
}
