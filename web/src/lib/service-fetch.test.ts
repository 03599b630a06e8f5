// @vitest-environment node
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { ACCESS_TOKEN_KEY, HttpError } from '@pelkin/api';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { getJson, isAbort, postForm, postJson, whateverStatus } from './service-fetch';
import { TIME_LIMITS } from './time-limits';

// A loopback service answering each path from a table and recording what it was sent; a path
// without an answer is accepted and never answered.
const seen: { method: string; url: string; headers: IncomingHttpHeaders; body: string }[] = [];
const answers: Record<string, { status: number; body: string }> = {
  '/api/ok': { status: 200, body: '{"a":[1]}' },
  '/api/empty': { status: 204, body: '' },
  '/api/plain': { status: 200, body: 'plain text' },
  '/api/refused': { status: 403, body: '{"error":"no","detail":"d"}' },
  '/api/html': { status: 502, body: '<html>bad gateway</html>' },
};
let server: Server;
let base = '';

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      seen.push({ method: req.method!, url: req.url!, headers: req.headers, body });
      const answer = answers[req.url!];
      if (answer) res.writeHead(answer.status).end(answer.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
});
afterAll(() => {
  server.closeAllConnections();
  return new Promise<void>((resolve) => server.close(() => resolve()));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const failureOf = (pending: Promise<unknown>) => pending.then(() => undefined, (e: unknown) => e);

describe('the road to the web service', () => {
  it.each([
    ['a JSON reply is decoded', '/api/ok', { a: [1] }],
    ['a bodiless 204 gives no value', '/api/empty', undefined],
  ])('%s', async (_name, path, reply) => {
    await expect(getJson(path, { base })).resolves.toEqual(reply);
  });

  it.each([
    ['keeps the decoded body of a JSON refusal', '/api/refused', 403, 'no', { error: 'no', detail: 'd' }],
    ['keeps the status line of one that is not JSON', '/api/html', 502, 'HTTP 502 Bad Gateway', undefined],
  ])('a refused status rejects with an HttpError that %s', async (_name, path, status, text, reply) => {
    const failure = await failureOf(postJson(path, {}, { base }));
    expect(failure).toBeInstanceOf(HttpError);
    expect(failure).toMatchObject({ status, message: text, reply });
  });

  it('a successful reply that is not JSON rejects with the decoder\'s error', async () => {
    expect(await failureOf(getJson('/api/plain', { base }))).toBeInstanceOf(SyntaxError);
  });

  it('sends JSON and forms against the base with their own headers, and never the client\'s token', async () => {
    vi.stubGlobal('localStorage', { getItem: (key: string) => (key === ACCESS_TOKEN_KEY ? 'secret' : null) });
    const from = seen.length;
    await getJson('/api/ok', { base });
    await postJson('/api/ok', { task: 't' }, { base });
    const form = new FormData();
    form.append('file', new Blob(['x']), 'a.png');
    await postForm('/api/ok', form, { base });
    const [get, json, multipart] = seen.slice(from);
    expect([get.method, get.url, get.headers['content-type']]).toEqual(['GET', '/api/ok', undefined]);
    expect([json.method, json.headers['content-type'], json.body]).toEqual(['POST', 'application/json', '{"task":"t"}']);
    expect(multipart.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(multipart.body).toContain('filename="a.png"');
    expect(seen.slice(from).map((r) => r.headers.authorization)).toEqual([undefined, undefined, undefined]);
  });

  // Without an Accept of the page's the service sees the one fetch sends of its own.
  it.each([
    ['a GET names no Accept', () => getJson('/api/ok', { base }), '*/*'],
    ['a JSON post names no Accept', () => postJson('/api/ok', {}, { base }), '*/*'],
    ['a GET that accepts JSON names it', () => getJson('/api/ok', { base, acceptJson: true }), 'application/json'],
    ['a JSON post that accepts JSON names it', () => postJson('/api/ok', {}, { base, acceptJson: true }), 'application/json'],
  ])('%s', async (_name, send, accept) => {
    const from = seen.length;
    await send();
    expect(seen.slice(from).map((r) => r.headers.accept)).toEqual([accept]);
  });

  it('rejects when no reply arrives: an unreachable service, the caller\'s abort', async () => {
    expect(await failureOf(getJson('/api/ok', { base: 'http://127.0.0.1:1' }))).toBeInstanceOf(TypeError);
    const controller = new AbortController();
    const pending = getJson('/api/never', { base, signal: controller.signal });
    controller.abort();
    expect(isAbort(await failureOf(pending))).toBe(true);
  });
});

describe('time limits', () => {
  const form = () => new FormData();
  it.each([
    ['a read', () => getJson('/api/never', { base }), TIME_LIMITS.requestMs],
    ['a JSON post', () => postJson('/api/never', {}, { base }), TIME_LIMITS.requestMs],
    ['an upload', () => postForm('/api/never', form(), { base }), TIME_LIMITS.uploadMs],
    ['a generation', () => postJson('/api/never', {}, { base, limitMs: TIME_LIMITS.generationMs }), TIME_LIMITS.generationMs],
  ])('%s that is never answered fails at its limit with the time-out text', async (_name, send, limit) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let settled = false;
    const failure = failureOf(send()).finally(() => (settled = true));
    await vi.advanceTimersByTimeAsync(limit - 1);
    await new Promise((resolve) => setImmediate(resolve));
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await failure).toEqual(new Error(`请求超时（${limit}ms）`));
  });
});

describe('whateverStatus', () => {
  it.each([
    ['a success', '/api/ok', { refused: false, body: { a: [1] } }],
    ['a refusal with its body', '/api/refused', { refused: true, body: { error: 'no', detail: 'd' } }],
    ['a refusal that is not JSON', '/api/html', { refused: true, body: undefined }],
  ])('reads %s', async (_name, path, reply) => {
    await expect(whateverStatus(getJson(path, { base }))).resolves.toEqual(reply);
  });

  it('still rejects when no reply arrives', async () => {
    expect(await failureOf(whateverStatus(getJson('/api/ok', { base: 'http://127.0.0.1:1' })))).toBeInstanceOf(TypeError);
  });
});
