import { afterEach, describe, expect, it } from 'vitest';
import { readStoredSignIn } from './session';

afterEach(() => localStorage.clear());

describe('readStoredSignIn', () => {
  it.each([
    ['both keys', '{"id":"u1","name":"A"}', 't', { id: 'u1', name: 'A' }, true],
    ['only the user', '{"id":"u1"}', null, null, true],
    ['only the token', null, 't', null, true],
    ['corrupt user text', '{oops', 't', null, false],
    ['JSON null', 'null', 't', null, false],
    ['a user without id', '{"name":"A"}', 't', null, false],
  ])('%s', (_name, userText, token, expected, keysStay) => {
    if (userText !== null) localStorage.setItem('pelkin_user', userText);
    if (token !== null) localStorage.setItem('pelkin_token', token);
    expect(readStoredSignIn()).toEqual(expected);
    expect(localStorage.getItem('pelkin_user')).toBe(keysStay ? userText : null);
    expect(localStorage.getItem('pelkin_token')).toBe(keysStay ? token : null);
  });
});
