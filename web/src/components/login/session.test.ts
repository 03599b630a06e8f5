import { afterEach, describe, expect, it } from 'vitest';
import { readHandOver, readStoredSignIn } from './session';

afterEach(() => localStorage.clear());

const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'pro' };
const DEFAULTS = { id: 'u1', email: '', name: '', avatar: null, role: '', plan: '' };

describe('readStoredSignIn', () => {
  it.each([
    ['both keys', JSON.stringify(USER), 't', USER, true],
    ['an older record with only an id', '{"id":"u1"}', 't', DEFAULTS, true],
    ['fields of another type', '{"id":"u1","name":42,"avatar":{"url":"x"},"usage":"lots","createdAt":"today"}', 't', DEFAULTS, true],
    ['only the user', '{"id":"u1"}', null, null, true],
    ['only the token', null, 't', null, true],
    ['corrupt user text', '{oops', 't', null, false],
    ['JSON null', 'null', 't', null, false],
    ['a list', '[{"id":"u1"}]', 't', null, false],
    ['a user without id', '{"name":"A"}', 't', null, false],
    ['a numeric id', '{"id":7,"name":"A"}', 't', null, false],
  ])('%s', (_name, userText, token, expected, keysStay) => {
    if (userText !== null) localStorage.setItem('pelkin_user', userText);
    if (token !== null) localStorage.setItem('pelkin_token', token);
    expect(readStoredSignIn()).toEqual(expected);
    expect(localStorage.getItem('pelkin_user')).toBe(keysStay ? userText : null);
    expect(localStorage.getItem('pelkin_token')).toBe(keysStay ? token : null);
  });
});

describe('readHandOver', () => {
  it.each([
    ['a token and a user', { token: 't', user: USER, extra: 1 }, { token: 't', user: USER }],
    ['a user whose name is a number', { token: 't', user: { ...USER, name: 42 } }, { token: 't', user: { ...USER, name: '' } }],
    ['a token that is not text', { token: 5, user: USER }, null],
    ['a user that is not a record', { token: 't', user: 'u1' }, null],
    ['no payload', null, null],
  ])('%s', (_name, payload, expected) => {
    expect(readHandOver(payload)).toEqual(expected);
  });
});
