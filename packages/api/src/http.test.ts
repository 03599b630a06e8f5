// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { ACCESS_TOKEN_KEY, HttpClient, HttpError } from './http';
import { memoryStorage, serveOnLoopback, stubLocalStorage } from './loopback.test-support';

const server = serveOnLoopback(() => ({ status: 200, body: '{}' }));
const store = stubLocalStorage();

describe('HttpClient replies', () => {
  it.each([
    { name: '204 yields no value', status: 204, body: '', expected: undefined },
    { name: 'JSON reply is decoded', status: 200, body: '{"a":[1,2]}', expected: { a: [1, 2] } },
  ])('$name', async ({ status, body, expected }) => {
    server.reply = () => ({ status, body });
    await expect(new HttpClient(server.base).get('/api/x')).resolves.toEqual(expected);
  });

  it.each([
    { name: 'service error text', status: 500, body: '{"error":"boom","message":"m"}', text: 'boom', reply: { error: 'boom', message: 'm' } },
    { name: 'service message text', status: 400, body: '{"message":"bad input"}', text: 'bad input', reply: { message: 'bad input' } },
    { name: 'an error that is no text', status: 409, body: '{"error":{"code":1}}', text: 'HTTP 409 Conflict', reply: { error: { code: 1 } } },
    { name: 'HTML body keeps the status line', status: 404, body: '<html>nope</html>', text: 'HTTP 404 Not Found', reply: undefined },
  ])('a failed status rejects with HttpError: $name', async ({ status, body, text, reply }) => {
    server.reply = () => ({ status, body });
    const err = await new HttpClient(server.base).get('/api/x').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(HttpError);
    expect(err).toMatchObject({ name: 'HttpError', status, errorBody: text, message: text });
    expect((err as HttpError).reply).toEqual(reply);
  });

  it('a successful reply that is not JSON rejects with the decoder error', async () => {
    server.reply = () => ({ status: 200, body: 'plain' });
    await expect(new HttpClient(server.base).get('/api/x')).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe('HttpClient requests', () => {
  it('joins the base URL and path and sends JSON bodies', async () => {
    // A base written with a trailing slash names the same routes.
    const client = new HttpClient(`${server.base}/`);
    await client.post('/api/projects?x=1', { name: 'p' });
    await client.put('/api/p', null);
    await client.post('/api/none');
    await client.delete('/api/d');
    expect(server.seen.map((s) => [s.method, s.url, s.body])).toEqual([
      ['POST', '/api/projects?x=1', '{"name":"p"}'],
      ['PUT', '/api/p', 'null'],
      ['POST', '/api/none', ''],
      ['DELETE', '/api/d', ''],
    ]);
    expect(server.seen.every((s) => s.headers['content-type'] === 'application/json')).toBe(true);
  });

  it('with an empty base URL a path stays page-relative', async () => {
    const sent = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('{}'));
    await new HttpClient('').get('/api/projects');
    expect(sent.mock.calls.map(([url]) => url)).toEqual(['/api/projects']);
    sent.mockRestore();
  });

  it.each([
    { name: 'stored token replaces the caller value', token: 't1', expected: 'Bearer t1' },
    { name: 'without a token the caller value stays', token: null, expected: 'Basic mine' },
  ])('Authorization: $name', async ({ token, expected }) => {
    if (token) store.set(ACCESS_TOKEN_KEY, token);
    await new HttpClient(server.base).get('/api/x', { headers: { authorization: 'Basic mine', 'Content-Type': 'text/x' } });
    expect(server.seen[0].headers.authorization).toBe(expected);
    expect(server.seen[0].headers['content-type']).toBe('text/x');
  });

  it('an unreadable storage counts as no token', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
    });
    try {
      await new HttpClient(server.base).get('/api/x');
      expect(server.seen[0].headers.authorization).toBeUndefined();
    } finally {
      vi.stubGlobal('localStorage', memoryStorage(store));
    }
  });
});

describe('HttpClient cancellation', () => {
  it('an expired time-out rejects with the time-out text', async () => {
    server.reply = () => ({ status: 200, body: '{}', delay: 300 });
    await expect(new HttpClient(server.base).get('/api/slow', { timeout: 50 })).rejects.toThrow('请求超时（50ms）');
  });

  it('a time-out of 0 sets none, and a finished request leaves no timer behind', async () => {
    server.reply = () => ({ status: 200, body: '{"ok":true}', delay: 60 });
    vi.spyOn(globalThis, 'setTimeout');
    const clear = vi.spyOn(globalThis, 'clearTimeout');
    await expect(new HttpClient(server.base).get('/api/slow', { timeout: 0 })).resolves.toEqual({ ok: true });
    await new HttpClient(server.base).get('/api/slow', { timeout: 5000 });
    expect(clear).toHaveBeenCalled();
    vi.restoreAllMocks();
  });

  it.each([
    { name: 'already aborted', early: true },
    { name: 'aborted later', early: false },
  ])('the caller signal passes its reason on with a time-out set: $name', async ({ early }) => {
    server.reply = () => ({ status: 200, body: '{}', delay: 300 });
    const controller = new AbortController();
    const reason = new Error('stop');
    if (early) controller.abort(reason);
    const pending = new HttpClient(server.base).get('/api/slow', { signal: controller.signal, timeout: 5000 });
    if (!early) setTimeout(() => controller.abort(reason), 20);
    await expect(pending).rejects.toBe(reason);
  });
});
