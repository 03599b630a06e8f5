// Reading JSON the web service sends, in replies and socket frames.

// The value of a JSON text, or undefined when it is not JSON, so callers fall back to their own
// text instead of showing a parser message.
export function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
