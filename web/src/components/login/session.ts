// The stored sign-in, shared by both windows through local storage.
import { readItem, removeItem, writeItem } from '../../lib/storage';
import type { UserInfo } from './user';

export const TOKEN_KEY = 'pelkin_token';
export const USER_KEY = 'pelkin_user';

// A value usable as the signed-in user: everything the page keys on must be there.
export function asUserInfo(value: unknown): UserInfo | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  return typeof (value as { id?: unknown }).id === 'string' ? (value as UserInfo) : null;
}

// The stored user when both keys are present. A user text that is not a usable user removes both.
export function readStoredSignIn(): UserInfo | null {
  const userText = readItem(USER_KEY);
  const token = readItem(TOKEN_KEY);
  if (userText === null || token === null) return null;
  let user: UserInfo | null = null;
  try {
    user = asUserInfo(JSON.parse(userText));
  } catch {
    user = null;
  }
  if (!user) clearSignIn();
  return user;
}

export function storeSignIn(token: string, user: unknown): void {
  writeItem(TOKEN_KEY, token);
  writeItem(USER_KEY, JSON.stringify(user));
}

export function clearSignIn(): void {
  removeItem(TOKEN_KEY);
  removeItem(USER_KEY);
}
