import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, vi } from 'vitest';

export interface SeenRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface CannedReply {
  status: number;
  body?: string;
  delay?: number;
}

export interface LoopbackServer {
  // `http://127.0.0.1:<port>`, set once the suite has started.
  base: string;
  seen: SeenRequest[];
  // Answer for a request URL; back to the suite's default after each test.
  reply: (url: string) => CannedReply;
}

// A loopback HTTP server standing in for the service for the whole suite; it records every request.
export function serveOnLoopback(defaultReply: (url: string) => CannedReply): LoopbackServer {
  const loopback: LoopbackServer = { base: '', seen: [], reply: defaultReply };
  let server: Server;

  beforeAll(async () => {
    server = createServer((req, res) => {
      let body = '';
      req.on('data', (chunk: Buffer) => (body += chunk.toString()));
      req.on('end', () => {
        loopback.seen.push({ method: req.method!, url: req.url!, headers: req.headers, body });
        const { status, body: out, delay = 0 } = loopback.reply(req.url!);
        setTimeout(() => {
          res.writeHead(status, { 'Content-Type': 'application/json' });
          res.end(out);
        }, delay);
      });
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    loopback.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
  afterEach(() => {
    loopback.seen = [];
    loopback.reply = defaultReply;
  });
  return loopback;
}

export function memoryStorage(store: Map<string, string>) {
  return {
    getItem: (k: string) => store.get(k) ?? null,
    setItem: (k: string, v: string) => void store.set(k, v),
    removeItem: (k: string) => void store.delete(k),
  };
}

// Stands a Map in for localStorage; emptied after each test.
export function stubLocalStorage(): Map<string, string> {
  const store = new Map<string, string>();
  vi.stubGlobal('localStorage', memoryStorage(store));
  afterEach(() => store.clear());
  return store;
}
