import { describe, expect, it } from 'vitest';
import { serviceFailureText } from '../../lib/json-reply';
import { normalizeImages, readModels } from './replies';

describe('image replies', () => {
  it.each([
    ['a text', 'a.png', ['a.png']],
    ['url before imageUrl', { url: 'u', imageUrl: 'i' }, ['u']],
    ['base64', { b64: 'QUJD' }, ['data:image/png;base64,QUJD']],
    ['an array, items without an address dropped', ['a', { nope: 1 }, { image: 'b' }], ['a', 'b']],
    ['images before data', { images: [{ url: 'x' }], data: ['y'] }, ['x']],
    ['results', { results: [{ base64: 'Rg==' }] }, ['data:image/png;base64,Rg==']],
    ['nothing usable', { ok: true }, []],
  ])('%s', (_name, reply, expected) => {
    expect(normalizeImages(reply)).toEqual(expected);
  });

  it('model lists from an array, models or data; text items become id and name', () => {
    expect(readModels(['m1'])).toEqual([{ id: 'm1', name: 'm1' }]);
    expect(readModels({ data: [{ id: 'x', name: 'X', description: 'd' }] })).toEqual([{ id: 'x', name: 'X', description: 'd' }]);
    expect(readModels({ models: [] })).toEqual([]);
    expect(readModels({ nothing: 1 })).toEqual([]);
  });

  it.each([
    [{ message: '', error: 'bad' }, 500, 'bad'],
    [{ detail: 'quota' }, 429, 'quota'],
    [null, 502, '请求失败 (502)'],
  ])('failure text of %j', (body, status, expected) => {
    expect(serviceFailureText(status, body)).toBe(expected);
  });
});
