// The line a streamed reply is still writing, kept in pieces of a fixed size. Reading it whole
// at every drawing costs the square of its length as it grows; past LONG_LINE characters the
// parser draws it as these pieces of plain text until it ends, and as only the last piece
// changes, a drawing then costs the same however long the line is.
import type { Span } from './content';

export const LONG_LINE = 8 * 1024;
const PIECE = 4 * 1024;

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

export class GrowingLine {
  // Full pieces as the spans they are drawn as, then the text after them.
  private readonly full: Span[] = [];
  private rest = '';
  length = 0;

  add(text: string): void {
    this.length += text.length;
    let from = 0;
    while (this.rest.length + text.length - from >= PIECE) {
      let end = from + PIECE - this.rest.length;
      // A piece never ends between the two halves of a character.
      if (isHighSurrogate(text.charCodeAt(end - 1))) end -= 1;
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
  pieces(): Span[] {
    return this.rest ? [...this.full, { kind: 'text', text: this.rest }] : [...this.full];
  }
}
