// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket } from './socket-fake.test-support';
import { WebSocketClient } from './websocket';

const last = () => FakeSocket.all[FakeSocket.all.length - 1];

function recorder(client: WebSocketClient, ...names: string[]) {
  const log: [string, unknown][] = [];
  for (const name of names) client.on(name, (payload) => log.push([name, payload]));
  return log;
}

beforeEach(() => {
  FakeSocket.all = [];
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-01-02T03:04:05.678Z'));
  vi.stubGlobal('WebSocket', FakeSocket);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('WebSocketClient sending', () => {
  it('queues frames while closed and flushes them before "open"', () => {
    const client = new WebSocketClient('ws://x/ws');
    client.send('a', { n: 1 });
    client.connect();
    client.send('b', undefined);
    const socket = last();
    client.on('open', () => expect(socket.sent).toHaveLength(2));
    socket.accept();
    expect(socket.sent.map((f) => JSON.parse(f))).toEqual([
      { event: 'a', data: { n: 1 }, timestamp: '2025-01-02T03:04:05.678Z' },
      { event: 'b', data: null, timestamp: '2025-01-02T03:04:05.678Z' },
    ]);
    expect(Object.keys(JSON.parse(socket.sent[0]))).toEqual(['event', 'data', 'timestamp']);
  });

  it('disconnect drops the queue and emits no "close"', () => {
    const client = new WebSocketClient('ws://x/ws');
    const log = recorder(client, 'close');
    client.connect();
    client.send('a', 1);
    client.disconnect();
    client.connect();
    last().accept();
    expect(last().sent).toEqual([]);
    expect(log).toEqual([]);
    expect(FakeSocket.all[0].readyState).toBe(FakeSocket.CLOSED);
  });
});

describe('WebSocketClient receiving', () => {
  it.each([
    { name: 'named by type', frame: '{"type":"tick","data":3}', expected: [['tick', 3]] },
    { name: 'event wins over type', frame: '{"event":"e","type":"t","data":1}', expected: [['e', 1]] },
    { name: 'null event falls back to type', frame: '{"event":null,"type":"tick","data":2}', expected: [['tick', 2]] },
    { name: 'no name: whole object', frame: '{"data":5}', expected: [['message', { data: 5 }]] },
    { name: 'not JSON: raw text', frame: 'hello', expected: [['message', 'hello']] },
    { name: 'not text: raw frame', frame: 42, expected: [['message', 42]] },
  ])('$name', ({ frame, expected }) => {
    const client = new WebSocketClient('ws://x/ws');
    const log = recorder(client, 'tick', 'e', 't', 'message');
    client.connect();
    last().accept();
    last().receive(frame);
    expect(log).toEqual(expected);
  });

  it('a throwing handler does not stop the others; a handler added twice runs once', () => {
    const client = new WebSocketClient('ws://x/ws');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls: number[] = [];
    const second = () => calls.push(2);
    client.on('tick', () => {
      throw new Error('bad');
    });
    client.on('tick', second);
    client.on('tick', second);
    client.connect();
    last().accept();
    last().receive('{"type":"tick"}');
    expect(calls).toEqual([2]);
    expect(error).toHaveBeenCalledWith('WebSocket 事件处理器异常 [tick]:', expect.any(Error));
    client.off('tick', second);
    last().receive('{"type":"tick"}');
    expect(calls).toEqual([2]);
  });
});

describe('WebSocketClient heartbeat and retries', () => {
  it('sends "ping" every interval while open and stops when closed', () => {
    const client = new WebSocketClient('ws://x/ws', { heartbeatInterval: 30000 });
    client.connect();
    const socket = last();
    socket.accept();
    vi.advanceTimersByTime(90000);
    expect(socket.sent.map((f) => JSON.parse(f).event)).toEqual(['ping', 'ping', 'ping']);
    expect(JSON.parse(socket.sent[0]).data).toBeNull();
    client.disconnect();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('retries 10 times 3 s apart, then reports failure once and opens nothing more', () => {
    const client = new WebSocketClient('ws://x/ws');
    const log = recorder(client, 'reconnecting', 'reconnect_failed', 'close');
    client.connect();
    for (let i = 0; i < 11; i++) {
      last().drop();
      vi.advanceTimersByTime(2999);
      const before = FakeSocket.all.length;
      vi.advanceTimersByTime(1);
      expect(FakeSocket.all.length).toBe(i < 10 ? before + 1 : before);
    }
    vi.advanceTimersByTime(60000);
    expect(FakeSocket.all).toHaveLength(11);
    expect(log.filter(([n]) => n === 'close')).toHaveLength(11);
    expect(log.filter(([n]) => n === 'reconnecting').map(([, p]) => p)).toEqual(
      Array.from({ length: 10 }, (_, i) => ({ attempt: i + 1, maxReconnect: 10 })),
    );
    expect(log.filter(([n]) => n === 'reconnect_failed')).toEqual([['reconnect_failed', { maxReconnect: 10 }]]);
    expect(vi.getTimerCount()).toBe(0);

    client.connect();
    last().drop();
    expect(log[log.length - 1]).toEqual(['reconnecting', { attempt: 1, maxReconnect: 10 }]);
  });

  it('a successful open resets the retry count', () => {
    const client = new WebSocketClient('ws://x/ws', { maxReconnect: 2 });
    const log = recorder(client, 'reconnecting');
    client.connect();
    last().drop();
    vi.advanceTimersByTime(3000);
    last().accept();
    last().drop();
    expect(log.map(([, p]) => p)).toEqual([
      { attempt: 1, maxReconnect: 2 },
      { attempt: 1, maxReconnect: 2 },
    ]);
  });

  it('disconnect during the wait cancels the retry', () => {
    const client = new WebSocketClient('ws://x/ws');
    client.connect();
    last().drop();
    client.disconnect();
    vi.advanceTimersByTime(10000);
    expect(FakeSocket.all).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an unusable URL is a failed attempt, never a throw', () => {
    vi.stubGlobal(
      'WebSocket',
      class extends FakeSocket {
        constructor(url: string) {
          super(url);
          throw new SyntaxError('bad url');
        }
      },
    );
    const client = new WebSocketClient('', { maxReconnect: 1 });
    const log = recorder(client, 'error', 'close', 'reconnect_failed');
    expect(() => client.connect()).not.toThrow();
    vi.advanceTimersByTime(3000);
    expect(log.map(([n]) => n)).toEqual(['error', 'close', 'error', 'close', 'reconnect_failed']);
    expect(client.getState()).toBe('disconnected');
  });

  it('reports its state', () => {
    const client = new WebSocketClient('ws://x/ws');
    expect(client.getState()).toBe('disconnected');
    client.connect();
    expect(client.getState()).toBe('connecting');
    last().accept();
    expect([client.getState(), client.isConnected()]).toEqual(['connected', true]);
  });
});
