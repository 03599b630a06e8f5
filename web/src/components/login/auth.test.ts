import { describe, expect, it, vi } from 'vitest';
import { answerFetch, loadWithServiceBase } from '../../lib/fetch-stub.test-support';
import { FAILED_TEXT, UNREACHABLE_TEXT, authenticate, demoSignIn, type AuthMode } from './auth';

const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'free' };
const FIELDS = { username: 'alice', email: 'a@example.test', password: 'secret-pw' };


describe('authenticate', () => {
  it.each<[AuthMode, string, object]>([
    ['login', '/api/auth/login', { email: FIELDS.email, password: FIELDS.password }],
    ['register', '/api/auth/register', { email: FIELDS.email, password: FIELDS.password, username: 'alice' }],
  ])('%s posts JSON to %s with only its own keys', async (mode, path, body) => {
    const seen = answerFetch(200, JSON.stringify({ success: true, data: { accessToken: 't', user: USER } }));
    await authenticate(mode, FIELDS);
    expect(seen).toHaveLength(1);
    expect(seen[0].url).toBe(path);
    expect(seen[0].init.method).toBe('POST');
    expect(seen[0].init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(seen[0].init.body as string)).toStrictEqual(body);
  });

  it.each([
    ['a success', 200, JSON.stringify({ success: true, data: { accessToken: 'tok', user: USER } }), { ok: true, user: USER, token: 'tok' }],
    ['a refusal with its text, whatever the status', 401, JSON.stringify({ success: false, error: '密码错误' }), { ok: false, error: '密码错误' }],
    ['success false without error', 200, JSON.stringify({ success: false }), { ok: false, error: FAILED_TEXT }],
    ['an error that is no text', 200, JSON.stringify({ success: false, error: false }), { ok: false, error: FAILED_TEXT }],
    ['success that is not exactly true', 200, JSON.stringify({ success: 'yes', data: { accessToken: 't', user: USER } }), { ok: false, error: FAILED_TEXT }],
    ['a success without a user', 200, JSON.stringify({ success: true, data: { accessToken: 't' } }), { ok: false, error: FAILED_TEXT }],
    ['a user whose name is a number and avatar an object', 200,
      JSON.stringify({ success: true, data: { accessToken: 't', user: { ...USER, name: 42, avatar: { url: 'x' }, usage: { tokens: 'many' } } } }),
      { ok: true, user: { ...USER, name: '', usage: { tokens: 0, requests: 0, storage: 0 } }, token: 't' }],
    ['a user without a text id', 200, JSON.stringify({ success: true, data: { accessToken: 't', user: { ...USER, id: 1 } } }), { ok: false, error: FAILED_TEXT }],
    ['a token that is not text', 200, JSON.stringify({ success: true, data: { accessToken: 5, user: USER } }), { ok: false, error: FAILED_TEXT }],
    ['a reply that is not JSON', 200, '<!doctype html><html></html>', { ok: false, error: UNREACHABLE_TEXT }],
    ['a JSON null reply', 502, 'null', { ok: false, error: FAILED_TEXT }],
  ])('reads %s', async (_name, status, body, outcome) => {
    answerFetch(status, body);
    expect(await authenticate('login', FIELDS)).toEqual(outcome);
  });

  // The loopback stand-in answers on the page's own origin too; only this catches page-relative requests.
  it('posts to the build\'s service base when it has one', async () => {
    const seen = answerFetch(200, '{}');
    const { authenticate: underBase } = await loadWithServiceBase('https://svc.test', () => import('./auth'));
    await underBase('register', FIELDS);
    expect(seen.map((r) => r.url)).toEqual(['https://svc.test/api/auth/register']);
  });

  it('a request that cannot be sent shows the connection text', async () => {
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(await authenticate('register', FIELDS)).toEqual({ ok: false, error: UNREACHABLE_TEXT });
  });
});

describe('demoSignIn', () => {
  it('stores a time-stamped placeholder and hands over the bare one', () => {
    const demo = demoSignIn(1700000000123);
    expect(demo.token).toBe('guest-pass');
    expect(demo.storedToken).toBe('guest-pass-1700000000123');
    expect(demo.user).toMatchObject({
      id: 'demo-user',
      name: 'Pelkin 演示用户',
      avatar: null,
      role: 'user',
      plan: 'pro',
      usage: { tokens: 0, requests: 0, storage: 0 },
      createdAt: 1700000000123,
      lastLoginAt: 1700000000123,
    });
  });
});
