// Reading JSON the web service sends, in replies and socket frames.

// The value of a JSON text, or undefined when it is not JSON, so callers fall back to their own
// text instead of showing a parser message. The client package reads its replies with it too.
export { parseJson } from '@pelkin/api';

// A JSON object, not a list: what the decoders (decode.ts) read as a record.
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
