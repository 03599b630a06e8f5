// JSON over HTTP to the web service. `sendRequest` is the one transport: the client's `HttpClient`
// and the page's own service requests both ride on it, each with the headers and body it sends.
import type { HttpRequestOptions } from './types';

export const ACCESS_TOKEN_KEY = 'velquor_access_token';
// Declared for the service's vocabulary; there is no token refresh.
export const REFRESH_TOKEN_KEY = 'velquor_refresh_token';

export class HttpError extends Error {
  override readonly name = 'HttpError';

  constructor(
    readonly status: number,
    // The failure text, also the error's message.
    readonly errorBody: string,
    // The refused reply's body decoded as JSON, undefined when it is not JSON: callers that read
    // other keys of a refusal than `error` and `message` find them here.
    readonly reply?: unknown,
  ) {
    super(errorBody);
  }
}

// The value of a JSON text, or undefined when it is not JSON.
export function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

// A route under a base. The base's trailing slashes go, so "https://h/" and "https://h" name the
// same routes; an empty base keeps the path page-relative.
export const joinURL = (base: string, path: string): string => base.replace(/\/+$/, '') + path;

// Token keeping is best effort: a storage that cannot be used reads as no token and drops writes.
function storedToken(): string | null {
  try {
    return localStorage.getItem(ACCESS_TOKEN_KEY);
  } catch {
    return null;
  }
}

export function setToken(token: string): void {
  try {
    localStorage.setItem(ACCESS_TOKEN_KEY, token);
  } catch {
    // Not kept.
  }
}

export function clearToken(): void {
  try {
    localStorage.removeItem(ACCESS_TOKEN_KEY);
  } catch {
    // Nothing to remove from a storage that cannot be used.
  }
}

interface LinkedSignal {
  signal: AbortSignal | undefined;
  release: () => void;
}

// The caller's signal, or one that also aborts when the time-out passes.
function linkSignal(caller: AbortSignal | undefined, timeout: number | undefined): LinkedSignal {
  if (!timeout) return { signal: caller, release: () => undefined };
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new Error(`请求超时（${timeout}ms）`)), timeout);
  const passOn = () => controller.abort(caller?.reason);
  if (caller?.aborted) passOn();
  else caller?.addEventListener('abort', passOn, { once: true });
  return {
    signal: controller.signal,
    release: () => {
      clearTimeout(timer);
      caller?.removeEventListener('abort', passOn);
    },
  };
}

// The status line, unless the reply's JSON names the failure in `error` or else `message`.
async function refusal(response: Response): Promise<HttpError> {
  const reply = parseJson(await response.text());
  const { error, message } = (reply !== null && typeof reply === 'object' ? reply : {}) as { error?: unknown; message?: unknown };
  const text = typeof error === 'string' ? error : typeof message === 'string' ? message : `HTTP ${response.status} ${response.statusText}`;
  return new HttpError(response.status, text, reply);
}

export interface TransportRequest {
  method: string;
  headers?: HeadersInit;
  // A JSON text or a form; none sends no body.
  body?: BodyInit;
  signal?: AbortSignal;
  // Milliseconds; absent or 0 means no time-out.
  timeout?: number;
}

// One request. Resolves with the reply decoded from JSON, or with no value for 204; rejects with
// an HttpError for a status outside 200 to 299, with the abort reason when the time-out or the
// caller's signal aborts, and with the transport's or the decoder's error otherwise.
export async function sendRequest<T>(url: string, { signal: caller, timeout, ...init }: TransportRequest): Promise<T | undefined> {
  const { signal, release } = linkSignal(caller, timeout);
  try {
    const response = await fetch(url, { ...init, signal });
    if (!response.ok) throw await refusal(response);
    if (response.status === 204) return undefined;
    return (await response.json()) as T;
  } catch (error) {
    // An engine may reject an aborted request with its own abort error: the reason is the failure.
    throw signal?.aborted ? signal.reason : error;
  } finally {
    release();
  }
}

export class HttpClient {
  constructor(readonly baseURL: string) {}

  get<T>(path: string, options?: HttpRequestOptions): Promise<T | undefined> {
    return this.request<T>('GET', path, options);
  }

  // An absent (undefined) body sends nothing; null is sent as the JSON text null.
  post<T>(path: string, body?: unknown, options?: HttpRequestOptions): Promise<T | undefined> {
    return this.request<T>('POST', path, options, body);
  }

  put<T>(path: string, body?: unknown, options?: HttpRequestOptions): Promise<T | undefined> {
    return this.request<T>('PUT', path, options, body);
  }

  delete<T>(path: string, options?: HttpRequestOptions): Promise<T | undefined> {
    return this.request<T>('DELETE', path, options);
  }

  private request<T>(method: string, path: string, { signal, headers: extra = {}, timeout }: HttpRequestOptions = {}, body?: unknown) {
    const headers = new Headers({ 'Content-Type': 'application/json' });
    for (const [name, value] of Object.entries(extra)) headers.set(name, value);
    const token = storedToken();
    if (token) headers.set('Authorization', `Bearer ${token}`);
    const text = body === undefined ? undefined : JSON.stringify(body);
    return sendRequest<T>(joinURL(this.baseURL, path), { method, headers, body: text, signal, timeout });
  }
}
