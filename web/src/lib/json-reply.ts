// Reading a web-service reply body as JSON. A body that is not JSON gives undefined, so callers
// fall back to their status text instead of showing a parser message.
export async function readJsonReply(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// The failure text of a refused request: the reply's message, error or detail, else the status.
export function serviceFailureText(status: number, reply: unknown): string {
  if (isRecord(reply)) {
    const text = [reply.message, reply.error, reply.detail].find((v) => typeof v === 'string' && v !== '');
    if (typeof text === 'string') return text;
  }
  return `请求失败 (${status})`;
}

// The text of a thrown value, for failures that carry one.
export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error ?? ''));

export const isAbort = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';
