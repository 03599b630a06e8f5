import { describe, expect, it } from 'vitest';
import { loadsAtOnce } from './image-origin';

describe('loadsAtOnce', () => {
  const base = 'https://api.pelkin.invalid/v1';
  it.each([
    ['the service origin', 'https://api.pelkin.invalid/files/a.png', base, true],
    ['the service origin in capitals', 'HTTPS://API.PELKIN.INVALID/a.png', base, true],
    ['another host', 'https://evil.test/a.png?d=secret', base, false],
    ['a subdomain of the service', 'https://x.api.pelkin.invalid/a.png', base, false],
    ['the service host over plain http', 'http://api.pelkin.invalid/a.png', base, false],
    ['another port', 'https://api.pelkin.invalid:8443/a.png', base, false],
    ['an inline image', 'data:image/png;base64,AA==', base, true],
    ['an object address', 'blob:https://page.test/1', base, true],
    ['with an empty base, the page origin', 'https://page.test/a.png', '', true],
    ['with an empty base, another host', 'https://api.pelkin.invalid/a.png', '', false],
  ])('%s', (_name, address, serviceBase, expected) => {
    expect(loadsAtOnce(address, serviceBase, 'https://page.test')).toBe(expected);
  });

  it('a page without an origin of its own (the program scheme) loads no web image with an empty base', () => {
    expect(loadsAtOnce('https://page.test/a.png', '', 'null')).toBe(false);
    expect(loadsAtOnce('https://page.test/a.png', '', null)).toBe(false);
  });
});
