// @vitest-environment node
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { getJson, isAbort, postForm, postJson } from './service-fetch';

// A loopback service answering each path from a table and recording what it was sent.
const seen: { method: string; url: string; headers: IncomingHttpHeaders; body: string }[] = [];
const answers: Record<string, { status: number; body: string; delay?: number }> = {
  '/api/ok': { status: 200, body: '{"a":[1]}' },
  '/api/refused': { status: 403, body: '{"error":"no"}' },
  '/api/html': { status: 502, body: '<html>bad gateway</html>' },
  '/api/slow': { status: 200, body: '{}', delay: 2000 },
};
let server: Server;
let base = '';

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      seen.push({ method: req.method!, url: req.url!, headers: req.headers, body });
      const answer = answers[req.url!] ?? { status: 404, body: '' };
      setTimeout(() => res.writeHead(answer.status).end(answer.body), answer.delay ?? 0);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
});
afterAll(() => {
  server.closeAllConnections();
  return new Promise<void>((resolve) => server.close(() => resolve()));
});

describe('the road to the web service', () => {
  it.each([
    ['a JSON reply', '/api/ok', { status: 200, ok: true, body: { a: [1] } }],
    ['a refusal keeps its body', '/api/refused', { status: 403, ok: false, body: { error: 'no' } }],
    ['a body that is not JSON reads as undefined', '/api/html', { status: 502, ok: false, body: undefined }],
  ])('%s', async (_name, path, reply) => {
    await expect(getJson(path, { base })).resolves.toEqual(reply);
  });

  it('sends JSON and forms against the base, with their headers', async () => {
    const from = seen.length;
    await getJson('/api/ok', { base });
    await postJson('/api/ok', { task: 't' }, { base });
    const form = new FormData();
    form.append('file', new Blob(['x']), 'a.png');
    await postForm('/api/ok', form, { base });
    const [get, json, multipart] = seen.slice(from);
    expect([get.method, get.url, get.headers.accept, get.headers['content-type']]).toEqual(['GET', '/api/ok', 'application/json', undefined]);
    expect([json.method, json.headers['content-type'], json.body]).toEqual(['POST', 'application/json', '{"task":"t"}']);
    expect(multipart.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(multipart.body).toContain('filename="a.png"');
  });

  it('rejects when no reply arrives: an unreachable service, an abort', async () => {
    await expect(getJson('/api/ok', { base: 'http://127.0.0.1:1' })).rejects.toBeInstanceOf(TypeError);
    const controller = new AbortController();
    const pending = getJson('/api/slow', { base, signal: controller.signal });
    controller.abort();
    expect(isAbort(await pending.catch((e: unknown) => e))).toBe(true);
  });
});
