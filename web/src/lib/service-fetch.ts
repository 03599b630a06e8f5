// The page's one road to the web service: every request of every view goes through these three,
// against the build's service base (or a view's own base) and with the caller's abort signal.
import { API_BASE_URL, serviceUrl } from './addresses';
import { parseJson } from './json-reply';

export interface ServiceReply {
  status: number;
  // A status from 200 to 299.
  ok: boolean;
  // The body read as JSON whatever the status; undefined when it is not JSON.
  body: unknown;
}

export interface ServiceOptions {
  base?: string;
  signal?: AbortSignal;
}

const ACCEPT_JSON = { Accept: 'application/json' };
const SEND_JSON = { 'Content-Type': 'application/json', Accept: 'application/json' };

// Resolves with any status; rejects only when no reply arrives (transport failure or abort).
async function send(path: string, init: RequestInit, { base = API_BASE_URL, signal }: ServiceOptions): Promise<ServiceReply> {
  const response = await fetch(serviceUrl(path, base), { ...init, signal });
  return { status: response.status, ok: response.ok, body: parseJson(await response.text()) };
}

export const getJson = (path: string, options: ServiceOptions = {}): Promise<ServiceReply> =>
  send(path, { headers: ACCEPT_JSON }, options);

export const postJson = (path: string, body: unknown, options: ServiceOptions = {}): Promise<ServiceReply> =>
  send(path, { method: 'POST', headers: SEND_JSON, body: JSON.stringify(body) }, options);

// A multipart form; the browser sets its content type with the boundary.
export const postForm = (path: string, form: FormData, options: ServiceOptions = {}): Promise<ServiceReply> =>
  send(path, { method: 'POST', body: form }, options);

export const isAbort = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';
