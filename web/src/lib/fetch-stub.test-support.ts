// A fetch that answers every request with one reply and records what was sent, and modules loaded
// under a build's service base; both undone after each test of the file that uses them.
import { afterEach, vi } from 'vitest';

export interface SentRequest {
  url: string;
  init: RequestInit;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

export function answerFetch(status: number, body: string): SentRequest[] {
  const seen: SentRequest[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    seen.push({ url, init });
    return new Response(body, { status });
  });
  return seen;
}

// `load` imports a module afresh as a build with this service base (VITE_API_BASE_URL) runs it;
// the file's static imports keep the empty base of the test run.
export async function loadWithServiceBase<T>(base: string, load: () => Promise<T>): Promise<T> {
  vi.stubEnv('VITE_API_BASE_URL', base);
  vi.resetModules();
  return load();
}

// The JSON decoder's text for a body that is not JSON: what a view shows as that failure's own.
export function decoderText(body: string): string {
  try {
    JSON.parse(body);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error(`${body} is JSON`);
}
