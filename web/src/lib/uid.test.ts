import { describe, expect, it } from 'vitest';
import { randomPart, uid } from './uid';

describe('identifiers', () => {
  it('uid is the time and six random characters in base 36', () => {
    expect(uid(1700000000000, 0.5)).toBe(`${(1700000000000).toString(36)}-i00000`);
    expect(uid()).toMatch(/^[0-9a-z]+-[0-9a-z]{6}$/);
  });

  it('the random part is the characters after "0.", at most six', () => {
    expect(randomPart(0.123456789)).toBe((0.123456789).toString(36).slice(2, 8));
    expect(randomPart(0.5)).toBe('i');
  });
});
