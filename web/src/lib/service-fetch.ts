// The page's road to the web service, on the client package's one transport: every request of
// every view goes through these three, against the build's service base (or a view's own base),
// with the caller's abort signal and a time limit. Each resolves with the reply decoded from JSON
// (no value for a bodiless 204) and rejects with the package's `HttpError` for a refused status
// (the refused reply's decoded body on its `reply`), with the abort reason (the time-out text
// when the limit passes), or with the transport's or the decoder's error.
import { HttpError, sendRequest, type TransportRequest } from '@pelkin/api';
import { API_BASE_URL, serviceUrl } from './addresses';
import { TIME_LIMITS } from './time-limits';

export interface ServiceOptions {
  base?: string;
  signal?: AbortSignal;
  // Milliseconds; by default the limit of the request's kind (a form is an upload).
  limitMs?: number;
  // Names the JSON it accepts: only the image service's requests do.
  acceptJson?: boolean;
}

// The views send no token and only the headers their requests name: a JSON body its type.
const JSON_BODY = { 'Content-Type': 'application/json' };
type Sent = Pick<TransportRequest, 'method' | 'body'> & { headers?: Record<string, string> };

function send(path: string, sent: Sent, kindLimitMs: number, options: ServiceOptions) {
  const { base = API_BASE_URL, signal, limitMs = kindLimitMs, acceptJson = false } = options;
  const headers = acceptJson ? { ...sent.headers, Accept: 'application/json' } : sent.headers;
  return sendRequest<unknown>(serviceUrl(path, base), { ...sent, headers, signal, timeout: limitMs });
}

export const getJson = (path: string, options: ServiceOptions = {}): Promise<unknown> =>
  send(path, { method: 'GET' }, TIME_LIMITS.requestMs, options);

export const postJson = (path: string, body: unknown, options: ServiceOptions = {}): Promise<unknown> =>
  send(path, { method: 'POST', headers: JSON_BODY, body: JSON.stringify(body) }, TIME_LIMITS.requestMs, options);

// A multipart form; the browser sets its content type with the boundary.
export const postForm = (path: string, form: FormData, options: ServiceOptions = {}): Promise<unknown> =>
  send(path, { method: 'POST', body: form }, TIME_LIMITS.uploadMs, options);

// For a view that reads a refusal's body as it reads a success's: the reply's body whatever its
// status; rejects only when no reply arrives or a successful one is not JSON.
export async function whateverStatus(request: Promise<unknown>): Promise<{ refused: boolean; body: unknown }> {
  try {
    return { refused: false, body: await request };
  } catch (error) {
    if (error instanceof HttpError) return { refused: true, body: error.reply };
    throw error;
  }
}

export const isAbort = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';
