// A fetch that answers every request with one reply and records what was sent; undone after each
// test of the file that uses it.
import { afterEach, vi } from 'vitest';

export interface SentRequest {
  url: string;
  init: RequestInit;
}

afterEach(() => vi.unstubAllGlobals());

export function answerFetch(status: number, body: string): SentRequest[] {
  const seen: SentRequest[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    seen.push({ url, init });
    return new Response(body, { status });
  });
  return seen;
}
