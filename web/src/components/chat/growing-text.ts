// Text that grows by pieces, as a streamed reply does. Each append makes a new node that points at
// the one before, so appending costs the same however long the text is, and a reader that kept an
// earlier node takes only the pieces added since. Reading the whole text (once, when the reply is
// finished) joins the pieces; nothing reads it whole while it grows, since each such read of a
// text built by concatenation copies all of it again.

export interface GrowingText {
  readonly before: GrowingText | null;
  readonly piece: string;
  // Of the whole text.
  readonly length: number;
}

export function grow(text: GrowingText | null, piece: string): GrowingText {
  return { before: text, piece, length: (text?.length ?? 0) + piece.length };
}

// The pieces added after `seen`, oldest first; `fresh` when `seen` is no earlier node of `text`
// (another text, or a later node), and the pieces are then all of `text`'s.
export function piecesSince(text: GrowingText, seen: GrowingText | null): { pieces: string[]; fresh: boolean } {
  const pieces: string[] = [];
  let node: GrowingText | null = text;
  for (; node !== null && node !== seen; node = node.before) pieces.push(node.piece);
  return { pieces: pieces.reverse(), fresh: node === null && seen !== null };
}

export function wholeText(text: GrowingText | null): string {
  return text === null ? '' : piecesSince(text, null).pieces.join('');
}
