// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { unwrap, VelquorClient } from './client';
import { ACCESS_TOKEN_KEY } from './http';
import { memoryStorage, serveOnLoopback, stubLocalStorage } from './loopback.test-support';
import { FakeSocket } from './socket-fake.test-support';

const server = serveOnLoopback(() => ({ status: 200, body: '{"success":true,"data":{"ok":1}}' }));
const store = stubLocalStorage();

const client = () => new VelquorClient({ baseURL: server.base, wsURL: '' });
type Call = (c: VelquorClient) => Promise<unknown>;
const project = { language: 'ts', runtime: 'node', isPublic: false } as const;

describe('HTTP operations send their method, path and body', () => {
  const cases: { name: string; call: Call; method: string; url: string; body: unknown }[] = [
    { name: 'auth.login', call: (c) => c.auth.login('a@x', 'pw'), method: 'POST', url: '/api/auth/login', body: { email: 'a@x', password: 'pw' } },
    {
      name: 'auth.register',
      call: (c) => c.auth.register({ email: 'a@x', username: 'a', password: 'pw' }),
      method: 'POST',
      url: '/api/auth/register',
      body: { email: 'a@x', username: 'a', password: 'pw' },
    },
    { name: 'auth.logout', call: (c) => c.auth.logout(), method: 'POST', url: '/api/auth/logout', body: '' },
    { name: 'auth.me', call: (c) => c.auth.me(), method: 'GET', url: '/api/auth/me', body: '' },
    { name: 'projects.list', call: (c) => c.projects.list(), method: 'GET', url: '/api/projects', body: '' },
    { name: 'projects.get escapes a slash', call: (c) => c.projects.get('a/b c'), method: 'GET', url: '/api/projects/a%2Fb%20c', body: '' },
    {
      name: 'projects.create',
      call: (c) => c.projects.create({ name: 'p', settings: project }),
      method: 'POST',
      url: '/api/projects',
      body: { name: 'p', settings: project },
    },
    { name: 'projects.update', call: (c) => c.projects.update('p1', { name: 'q' }), method: 'PUT', url: '/api/projects/p1', body: { name: 'q' } },
    { name: 'projects.delete', call: (c) => c.projects.delete('p1'), method: 'DELETE', url: '/api/projects/p1', body: '' },
    { name: 'files.list without a project', call: (c) => c.files.list(), method: 'GET', url: '/api/files', body: '' },
    { name: 'files.list with an empty project id', call: (c) => c.files.list(''), method: 'GET', url: '/api/files', body: '' },
    { name: 'files.list escapes the query', call: (c) => c.files.list('a&b'), method: 'GET', url: '/api/files?projectId=a%26b', body: '' },
    { name: 'files.get', call: (c) => c.files.get('f1'), method: 'GET', url: '/api/files/f1', body: '' },
    {
      name: 'files.create',
      call: (c) => c.files.create({ projectId: 'p1', name: 'a.ts', path: 'src/a.ts' }),
      method: 'POST',
      url: '/api/files',
      body: { projectId: 'p1', name: 'a.ts', path: 'src/a.ts' },
    },
    { name: 'files.update', call: (c) => c.files.update('f1', { content: 'x' }), method: 'PUT', url: '/api/files/f1', body: { content: 'x' } },
    { name: 'files.delete', call: (c) => c.files.delete('f1'), method: 'DELETE', url: '/api/files/f1', body: '' },
    { name: 'chat.send without options', call: (c) => c.chat.send('hi'), method: 'POST', url: '/api/chat', body: { message: 'hi' } },
    {
      name: 'chat.send with options',
      call: (c) => c.chat.send('hi', { projectId: 'p1', model: 'm', history: [{ role: 'user', content: 'a' }] }),
      method: 'POST',
      url: '/api/chat',
      body: { message: 'hi', projectId: 'p1', model: 'm', history: [{ role: 'user', content: 'a' }] },
    },
    { name: 'chat.history', call: (c) => c.chat.history('p1'), method: 'GET', url: '/api/chat/history?projectId=p1', body: '' },
    { name: 'chat.history without a project', call: (c) => c.chat.history(), method: 'GET', url: '/api/chat/history', body: '' },
    { name: 'chat.models', call: (c) => c.chat.models(), method: 'GET', url: '/api/models', body: '' },
    { name: 'terminal.create without options', call: (c) => c.terminal.create('p 1'), method: 'POST', url: '/api/projects/p%201/terminal', body: '' },
    {
      name: 'terminal.create with options',
      call: (c) => c.terminal.create('p1', { cols: 80, rows: 24 }),
      method: 'POST',
      url: '/api/projects/p1/terminal',
      body: { cols: 80, rows: 24 },
    },
    { name: 'usage.get', call: (c) => c.usage.get(), method: 'GET', url: '/api/usage', body: '' },
    { name: 'progress.get', call: (c) => c.progress.get(), method: 'GET', url: '/api/progress', body: '' },
  ];

  it.each(cases)('$name', async ({ call, method, url, body }) => {
    await call(client());
    expect(server.seen).toHaveLength(1);
    expect(server.seen[0].method).toBe(method);
    expect(server.seen[0].url).toBe(url);
    expect(server.seen[0].body === '' ? '' : JSON.parse(server.seen[0].body)).toEqual(body);
  });

  it('chat.send keeps the body keys in order', async () => {
    await client().chat.send('hi', { history: [], model: 'm', projectId: 'p' });
    expect(Object.keys(JSON.parse(server.seen[0].body))).toEqual(['message', 'projectId', 'model', 'history']);
  });
});

describe('unwrap', () => {
  it.each([
    { name: 'success with data', envelope: { success: true, data: [1] }, result: [1] },
    { name: 'success without data', envelope: { success: true }, result: undefined },
    { name: 'a body without success', envelope: { data: { id: 'p1' } }, result: { id: 'p1' } },
    { name: 'no envelope (a bodiless reply)', envelope: undefined, result: undefined },
  ])('resolves: $name', ({ envelope, result }) => {
    expect(unwrap(envelope as never)).toEqual(result);
  });

  it.each([
    { name: 'the service text', envelope: { success: false, error: '没有权限' }, text: '没有权限' },
    { name: 'no text', envelope: { success: false }, text: '请求失败' },
    { name: 'an empty text', envelope: { success: false, error: '' }, text: '请求失败' },
    { name: 'no text for an error that is no text', envelope: { success: false, error: { code: 1 } }, text: '请求失败' },
  ])('rejects with $name', ({ envelope, text }) => {
    expect(() => unwrap(envelope as never)).toThrow(new Error(text));
  });

  it.each(['null', '3', '[]'])('an operation whose body is no envelope (%s) rejects with the failure text', async (body) => {
    server.reply = () => ({ status: 200, body });
    await expect(client().projects.get('x')).rejects.toThrow(new Error('请求失败'));
  });

  it('an operation whose body has no success resolves with its data', async () => {
    server.reply = () => ({ status: 200, body: '{"data":{"id":"p1"}}' });
    await expect(client().projects.get('x')).resolves.toEqual({ id: 'p1' });
  });

  it('operations reject with the envelope error and pass HTTP errors through', async () => {
    server.reply = () => ({ status: 200, body: '{"success":false,"error":"不存在"}' });
    await expect(client().projects.get('x')).rejects.toThrow('不存在');
    server.reply = () => ({ status: 500, body: '{"error":"boom"}' });
    await expect(client().projects.get('x')).rejects.toMatchObject({ name: 'HttpError', status: 500, message: 'boom' });
  });

  it.each([
    { name: 'an envelope', status: 200, body: '{"success":true,"data":{"id":"f1"}}' },
    { name: 'a bodiless 204', status: 204, body: '' },
  ])('delete resolves with nothing after $name', async ({ status, body }) => {
    server.reply = () => ({ status, body });
    await expect(client().files.delete('f1')).resolves.toBeUndefined();
  });
});

describe('token keeping', () => {
  const session = { accessToken: 'acc', refreshToken: 'ref', expiresAt: 1, user: { id: 'u' } };

  it.each([
    { name: 'login', call: ((c) => c.auth.login('a', 'b')) as Call },
    { name: 'register', call: ((c) => c.auth.register({ email: 'a', username: 'u', password: 'b' })) as Call },
  ])('$name stores the access token only, and later requests carry it', async ({ call }) => {
    server.reply = () => ({ status: 200, body: JSON.stringify({ success: true, data: session }) });
    const c = client();
    await expect(call(c)).resolves.toEqual(session);
    expect([...store.entries()]).toEqual([[ACCESS_TOKEN_KEY, 'acc']]);
    await c.auth.me();
    expect(server.seen[1].headers.authorization).toBe('Bearer acc');
  });

  it('a refused login stores nothing', async () => {
    server.reply = () => ({ status: 200, body: '{"success":false,"error":"密码错误"}' });
    await expect(client().auth.login('a', 'b')).rejects.toThrow('密码错误');
    expect(store.size).toBe(0);
  });

  it.each([
    { name: 'the service refuses', status: 500 },
    { name: 'the envelope says no', status: 200 },
  ])('logout clears the token when $name', async ({ status }) => {
    store.set(ACCESS_TOKEN_KEY, 'acc');
    server.reply = () => ({ status, body: '{"success":false,"error":"x"}' });
    const outcome = client().auth.logout();
    if (status === 200) await expect(outcome).resolves.toBeUndefined();
    else await expect(outcome).rejects.toMatchObject({ status: 500 });
    expect(server.seen[0].headers.authorization).toBe('Bearer acc');
    expect(store.has(ACCESS_TOKEN_KEY)).toBe(false);
  });

  it('logout clears the token when the service is unreachable, and still rejects', async () => {
    store.set(ACCESS_TOKEN_KEY, 'acc');
    const unreachable = new VelquorClient({ baseURL: 'http://127.0.0.1:1', wsURL: '' });
    await expect(unreachable.auth.logout()).rejects.toBeInstanceOf(TypeError);
    expect(store.has(ACCESS_TOKEN_KEY)).toBe(false);
  });

  it('an unusable storage is ignored', async () => {
    server.reply = () => ({ status: 200, body: JSON.stringify({ success: true, data: session }) });
    const broken = () => {
      throw new Error('denied');
    };
    vi.stubGlobal('localStorage', { getItem: broken, setItem: broken, removeItem: broken });
    try {
      await expect(client().auth.login('a', 'b')).resolves.toEqual(session);
      await expect(client().auth.logout()).resolves.toBeUndefined();
    } finally {
      vi.stubGlobal('localStorage', memoryStorage(store));
    }
  });
});

describe('socket operations', () => {
  // A client on an open stand-in socket; `receive` hands it one named frame.
  function connected() {
    vi.stubGlobal('WebSocket', FakeSocket);
    const c = new VelquorClient({ baseURL: '', wsURL: 'ws://x' });
    c.ws.connect();
    const socket = FakeSocket.all[FakeSocket.all.length - 1];
    socket.accept();
    const frames = () => socket.sent.map((f) => JSON.parse(f) as { event: string; data: unknown });
    const receive = (event: string, data: unknown) => socket.receive(JSON.stringify({ event, data }));
    return { c, receive, frames };
  }

  it('terminal input, resize and kill send their events', () => {
    const { c, frames } = connected();
    c.terminal.input('s1', 'ls\n');
    c.terminal.resize('s1', 80, 24);
    c.terminal.kill('s1');
    expect(frames().map(({ event, data }) => [event, data])).toEqual([
      ['client:terminal:input', { sessionId: 's1', data: 'ls\n' }],
      ['client:terminal:resize', { sessionId: 's1', cols: 80, rows: 24 }],
      ['client:terminal:kill', { sessionId: 's1' }],
    ]);
  });

  it('stream sends the request and resolves once with the whole text', async () => {
    const { c, receive, frames } = connected();
    const deltas: string[] = [];
    const pending = c.chat.stream('hi', { model: 'm' }, (d) => deltas.push(d));
    expect(frames()).toEqual([{ event: 'client:chat:send', data: { message: 'hi', model: 'm' }, timestamp: expect.any(String) }]);
    receive('server:chat:stream', { delta: 'Hel', done: false });
    receive('server:chat:stream', { delta: '', done: false });
    receive('server:chat:stream', { delta: 'lo', done: true });
    receive('server:chat:stream', { delta: 'late', done: true });
    receive('server:error', { code: 'x', message: 'late error' });
    await expect(pending).resolves.toBe('Hello');
    expect(deltas).toEqual(['Hel', 'lo']);
  });

  it('a first chunk that is already done resolves with its delta', async () => {
    const { c, receive } = connected();
    const pending = c.chat.stream('hi', {}, () => undefined);
    receive('server:chat:stream', { delta: 'all', done: true });
    await expect(pending).resolves.toBe('all');
  });

  it.each([
    { name: 'the service text', payload: { code: 'e', message: '额度不足' }, text: '额度不足' },
    { name: 'no text', payload: null, text: '流式聊天失败' },
  ])('a server error rejects with $name, and later chunks reach no one', async ({ payload, text }) => {
    const { c, receive } = connected();
    const deltas: string[] = [];
    const pending = c.chat.stream('hi', {}, (d) => deltas.push(d));
    receive('server:error', payload);
    receive('server:chat:stream', { delta: 'x', done: true });
    await expect(pending).rejects.toThrow(text);
    expect(deltas).toEqual([]);
  });
});
