// The stored sign-in, shared by both windows through local storage.
import { decode, decodeJson, record, text } from '../../lib/decode';
import { readItem, removeItem, writeItem } from '../../lib/storage';
import { userInfo, type UserInfo } from '../../lib/user-info';

export const TOKEN_KEY = 'pelkin_token';
export const USER_KEY = 'pelkin_user';

// The hand-over's payload as the main window receives it: a token and a user that decodes.
const handOver = record({ token: text, user: userInfo });

export const readHandOver = (payload: unknown): { token: string; user: UserInfo } | null => decode(handOver, payload) ?? null;

// The stored user when both keys are present. A user text that no longer decodes (an older or
// damaged record) signs out: both keys go.
export function readStoredSignIn(): UserInfo | null {
  const userText = readItem(USER_KEY);
  const token = readItem(TOKEN_KEY);
  if (userText === null || token === null) return null;
  const user = decodeJson(userInfo, userText) ?? null;
  if (!user) clearSignIn();
  return user;
}

export function storeSignIn(token: string, user: UserInfo): void {
  writeItem(TOKEN_KEY, token);
  writeItem(USER_KEY, JSON.stringify(user));
}

export function clearSignIn(): void {
  removeItem(TOKEN_KEY);
  removeItem(USER_KEY);
}
