// Sign-in and registration against the web service, and the demo user that needs no server.
import { boolean, decode, lenient, record, text, withDefault } from '../../lib/decode';
import { postJson, whateverStatus } from '../../lib/service-fetch';
import { userInfo, type UserInfo } from '../../lib/user-info';

export type AuthMode = 'login' | 'register';

export interface AuthFields {
  username: string;
  email: string;
  password: string;
}

export type AuthOutcome = { ok: true; user: UserInfo; token: string } | { ok: false; error: string };

export const UNREACHABLE_TEXT = '无法连接服务器，请检查网络后重试';
export const FAILED_TEXT = '操作失败';

export function authRequest(mode: AuthMode, { username, email, password }: AuthFields): { path: string; body: object } {
  return mode === 'register'
    ? { path: '/api/auth/register', body: { email, password, username } }
    : { path: '/api/auth/login', body: { email, password } };
}

// Only `success` exactly true with a token and a user that decodes signs in; a refusal's `error`
// counts when it is a text.
const authReply = record({
  success: withDefault(boolean, false),
  error: lenient(text),
  data: lenient(record({ accessToken: text, user: userInfo })),
});

// The reply is read as JSON whatever its status: the service reports refusals in the body.
export function readAuthReply(reply: unknown): AuthOutcome {
  const { success, error, data } = decode(authReply, reply) ?? {};
  if (success !== true) return { ok: false, error: error || FAILED_TEXT };
  // A success without a usable user or token cannot sign anyone in.
  if (!data) return { ok: false, error: FAILED_TEXT };
  return { ok: true, user: data.user, token: data.accessToken };
}

export async function authenticate(mode: AuthMode, fields: AuthFields): Promise<AuthOutcome> {
  const { path, body } = authRequest(mode, fields);
  let reply: unknown;
  try {
    reply = (await whateverStatus(postJson(path, body))).body;
  } catch {
    // No reply (past the time limit among them), or one that is not JSON.
    return { ok: false, error: UNREACHABLE_TEXT };
  }
  return reply === undefined ? { ok: false, error: UNREACHABLE_TEXT } : readAuthReply(reply);
}

export const DEMO_TOKEN = 'guest-pass';
export const DEMO_EMAIL = 'demo@pelkin.app';

// The demo user; local storage gets the placeholder with a time stamp, the caller the bare one.
export function demoSignIn(now: number): { user: UserInfo; storedToken: string; token: string } {
  const user: UserInfo = {
    id: 'demo-user',
    email: DEMO_EMAIL,
    name: 'Pelkin 演示用户',
    avatar: null,
    role: 'user',
    plan: 'pro',
    usage: { tokens: 0, requests: 0, storage: 0 },
    createdAt: now,
    lastLoginAt: now,
  };
  return { user, storedToken: `${DEMO_TOKEN}-${now}`, token: DEMO_TOKEN };
}
