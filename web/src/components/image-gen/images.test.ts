import { describe, expect, it } from 'vitest';
import { downloadName, normalizeImages, uid } from './images';

describe('normalizeImages', () => {
  it.each([
    ['an address text and a b64-only object', ['https://x/a.png', { b64: 'QUJD' }], ['https://x/a.png', 'data:image/png;base64,QUJD']],
    ['item keys in order', [{ imageUrl: 'https://x/2', url: 'https://x/1' }, { image: 'https://x/3' }, { base64: 'Zg==' }], ['https://x/1', 'https://x/3', 'data:image/png;base64,Zg==']],
    ['images over urls', { urls: ['https://x/u'], images: ['https://x/i'] }, ['https://x/i']],
    ['results, then data arrays', { results: [{ url: 'https://x/r' }] }, ['https://x/r']],
    ['urls inside a data object', { data: { urls: ['https://x/d'] } }, ['https://x/d']],
    ['an object with only url', { url: 'https://x/one.webp' }, ['https://x/one.webp']],
    ['items without an address are dropped', [null, 3, { name: 'x' }, 'blob:https://x/1'], ['blob:https://x/1']],
    ['other schemes are dropped', ['javascript:alert(1)', 'file:///etc/passwd', '/relative.png', 'data:text/html,x', 'http://x/ok'], ['http://x/ok']],
    ['a number', 42, []],
    ['an object holding nothing', { ok: true }, []],
  ])('%s', (_name, reply, expected) => {
    expect(normalizeImages(reply)).toEqual(expected);
  });
});

describe('download names', () => {
  it.each([
    ['https://x/a/image', 'pelkin-id-0.png'],
    ['https://x/photo.JPEG?sig=1', 'pelkin-id-0.jpeg'],
    ['https://x/a.webp', 'pelkin-id-0.webp'],
    ['https://x/render.gif.bin', 'pelkin-id-0.gif'],
    ['data:image/png;base64,AAA', 'pelkin-id-0.png'],
  ])('%s saves as %s', (url, name) => {
    expect(downloadName('id-0', url)).toBe(name);
  });

  it('ids are time and six random characters in base 36', () => {
    expect(uid()).toMatch(/^[0-9a-z]+-[0-9a-z]{6}$/);
  });
});
