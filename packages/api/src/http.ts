// JSON over HTTP to the web service, with the stored bearer token.
import type { HttpRequestOptions } from './types';

export const ACCESS_TOKEN_KEY = 'velquor_access_token';
// Declared for the service's vocabulary; there is no token refresh.
export const REFRESH_TOKEN_KEY = 'velquor_refresh_token';

export class HttpError extends Error {
  override readonly name = 'HttpError';

  constructor(
    readonly status: number,
    readonly errorBody: string,
  ) {
    super(errorBody);
  }
}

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

async function errorText(response: Response): Promise<string> {
  const statusLine = `HTTP ${response.status} ${response.statusText}`;
  try {
    const body: unknown = JSON.parse(await response.text());
    if (body && typeof body === 'object') {
      const { error, message } = body as { error?: unknown; message?: unknown };
      if (typeof error === 'string') return error;
      if (typeof message === 'string') return message;
    }
  } catch {
    // Not JSON: the status line stands.
  }
  return statusLine;
}

export class HttpClient {
  constructor(readonly baseURL: string) {}

  get<T>(path: string, options?: HttpRequestOptions): Promise<T> {
    return this.request<T>('GET', path, options);
  }

  // An absent (undefined) body sends nothing; null is sent as the JSON text null.
  post<T>(path: string, body?: unknown, options?: HttpRequestOptions): Promise<T> {
    return this.request<T>('POST', path, options, body);
  }

  put<T>(path: string, body?: unknown, options?: HttpRequestOptions): Promise<T> {
    return this.request<T>('PUT', path, options, body);
  }

  delete<T>(path: string, options?: HttpRequestOptions): Promise<T> {
    return this.request<T>('DELETE', path, options);
  }

  private async request<T>(method: string, path: string, options: HttpRequestOptions = {}, body?: unknown): Promise<T> {
    const headers = new Headers({ 'Content-Type': 'application/json' });
    for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
    const token = storedToken();
    if (token) headers.set('Authorization', `Bearer ${token}`);

    const { signal, release } = linkSignal(options.signal, options.timeout);
    try {
      const response = await fetch(this.baseURL + path, {
        method,
        headers,
        signal,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (response.status < 200 || response.status > 299) {
        throw new HttpError(response.status, await errorText(response));
      }
      if (response.status === 204) return undefined as T;
      return (await response.json()) as T;
    } finally {
      release();
    }
  }
}
