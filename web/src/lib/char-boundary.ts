// Where a text may be cut: a cut between the two halves of a surrogate pair leaves a broken
// character on both sides.

// `at`, or one before it when `at` would fall inside a pair.
export function charBoundary(text: string, at: number): number {
  const before = text.charCodeAt(at - 1);
  return before >= 0xd800 && before <= 0xdbff ? at - 1 : at;
}
