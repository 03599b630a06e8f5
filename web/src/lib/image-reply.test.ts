import { describe, expect, it } from 'vitest';
import { CANVAS_READING, IMAGE_VIEW_READING, normalizeImages, readImageModels } from './image-reply';

describe('image addresses of a reply', () => {
  // Each reply as the image view and as the canvas read it.
  it.each([
    ['an address text and a b64-only object', ['https://x/a.png', { b64: 'QUJD' }], ['https://x/a.png', 'data:image/png;base64,QUJD'], 'same'],
    ['item keys in order', [{ imageUrl: 'https://x/2', url: 'https://x/1' }, { image: 'https://x/3' }, { base64: 'Zg==' }],
      ['https://x/1', 'https://x/3', 'data:image/png;base64,Zg=='], 'same'],
    ['images over urls', { urls: ['https://x/u'], images: ['https://x/i'] }, ['https://x/i'], 'same'],
    ['images over data', { images: [{ url: 'https://x/i' }], data: ['https://x/d'] }, ['https://x/i'], 'same'],
    ['urls, which only the image view reads', { urls: ['https://x/u'], url: 'https://x/one' }, ['https://x/u'], ['https://x/one']],
    ['results before data, or data before results', { results: [{ url: 'https://x/r' }], data: ['https://x/d'] }, ['https://x/r'], ['https://x/d']],
    ['urls inside a data object, which only the image view reads', { data: { urls: ['https://x/d'] }, url: 'https://x/one' },
      ['https://x/d'], ['https://x/one']],
    ['an object with only url', { url: 'https://x/one.webp' }, ['https://x/one.webp'], 'same'],
    ['a bare address text, which only the canvas takes', 'https://x/a.png', [], ['https://x/a.png']],
    ['items without an address are dropped', [null, 3, { name: 'x' }, 'blob:https://x/1'], ['blob:https://x/1'], 'same'],
    ['other schemes and relative addresses are dropped',
      ['javascript:alert(1)', 'file:///etc/passwd', '/relative.png', 'a.png', 'data:text/html,x', 'http://x/ok'], ['http://x/ok'], 'same'],
    ['only refused addresses', { images: ['a.png', { url: 'img/b.png' }] }, [], 'same'],
    ['a number', 42, [], 'same'],
    ['an object holding nothing', { ok: true }, [], 'same'],
  ])('%s', (_name, reply, imageView, canvas) => {
    expect(normalizeImages(reply, IMAGE_VIEW_READING)).toEqual(imageView);
    expect(normalizeImages(reply, CANVAS_READING)).toEqual(canvas === 'same' ? imageView : canvas);
  });
});

describe('model list of a reply', () => {
  it.each([
    ['an array of texts', ['a'], [{ id: 'a', name: 'a' }]],
    ['models over data', { models: [{ id: 'x', name: 'X', description: 'd' }], data: ['y'] }, [{ id: 'x', name: 'X', description: 'd' }]],
    ['data, name defaulting to the id', { data: [{ id: 'z' }] }, [{ id: 'z', name: 'z' }]],
    ['capabilities kept, fields of other types dropped', [{ id: 'c', name: 7, description: 1, capabilities: ['edit', 2] }], [{ id: 'c', name: 'c', capabilities: ['edit'] }]],
    ['items without an id dropped', [{ name: 'nameless' }, null, 'ok'], [{ id: 'ok', name: 'ok' }]],
    ['a list that is not an array', { models: 'x' }, []],
    ['nothing usable', 'models', []],
  ])('%s', (_name, reply, expected) => {
    expect(readImageModels(reply)).toEqual(expected);
  });
});
