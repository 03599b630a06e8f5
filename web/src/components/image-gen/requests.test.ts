import { describe, expect, it } from 'vitest';
import { serviceFailureText } from '../../lib/json-reply';
import { generationRequest, modelsOrBuiltIn, stylePrompt, uploadAddress, uploadRequest } from './requests';
import { typeRefusal, sizeRefusal, TOO_LARGE, TYPE_REFUSED } from './source-file';
import { STYLE_PRESETS } from './types';

const body = (init: RequestInit) => JSON.parse(String(init.body)) as unknown;

describe('request builders', () => {
  it('text to image leaves out empty negative prompt and style', () => {
    const bare = generationRequest({ mode: 'text2img', prompt: 'p', model: 'm', size: '512x512', count: 3, negativePrompt: '', style: '' }, 'https://svc/');
    expect(bare.url).toBe('https://svc/api/image/generate');
    expect(bare.init.headers).toEqual({ 'Content-Type': 'application/json', Accept: 'application/json' });
    expect(body(bare.init)).toEqual({ prompt: 'p', model: 'm', size: '512x512', count: 3 });
    const full = generationRequest({ mode: 'text2img', prompt: 'p', model: 'm', size: 's', count: 1, negativePrompt: 'n', style: 'anime' }, '');
    expect(full.url).toBe('/api/image/generate');
    expect(body(full.init)).toMatchObject({ negativePrompt: 'n', style: 'anime' });
  });

  it.each([
    ['img2img', { strength: 0.3 }, 0.3],
    ['style', {}, 0.6],
  ] as const)('%s posts to edit, strength %s', (mode, extra, strength) => {
    const { url, init } = generationRequest({ mode, prompt: 'p', model: 'm', imageUrl: 'https://x/s.png', count: 1, ...extra }, 'https://svc');
    expect(url).toBe('https://svc/api/image/edit');
    expect(body(init)).toEqual({ prompt: 'p', imageUrl: 'https://x/s.png', model: 'm', strength });
  });

  it('uploads one part "file" with no headers of its own', () => {
    const file = new File(['x'], 'a.png', { type: 'image/png' });
    const { url, init } = uploadRequest(file, 'https://svc');
    expect(url).toBe('https://svc/api/upload');
    expect(init.headers).toBeUndefined();
    expect((init.body as FormData).get('file')).toBeInstanceOf(File);
  });

  it('the style prompt fills name and English name without spaces', () => {
    expect(stylePrompt(STYLE_PRESETS.find((p) => p.id === 'impression')!)).toBe(
      '将图片转换为「光影印象」(Impression)风格，保留主体结构，应用该艺术风格的色彩与笔触',
    );
  });
});

describe('reply readers', () => {
  it('an empty list installs the wanx models', () => {
    expect(modelsOrBuiltIn([]).map((m) => m.id)).toEqual(['wanx2.1-t2i-turbo', 'wanx2.1-t2i-plus', 'wanx-v1']);
  });

  it.each([
    [{ url: 'https://x/u', imageUrl: 'https://x/i' }, 'https://x/u'],
    [{ url: null, imageUrl: 'https://x/i' }, 'https://x/i'],
    [{ file: { url: 'https://x/f' } }, 'https://x/f'],
    [{ path: 'https://x/p', data: { url: 'https://x/d' } }, 'https://x/p'],
    [{ data: { url: 'https://x/d' } }, 'https://x/d'],
    [{ url: 5, imageUrl: 'https://x/i' }, null],
    [{ url: 'javascript:alert(1)' }, null],
    [{}, null],
  ])('upload address of %j', (reply, expected) => {
    expect(uploadAddress(reply)).toBe(expected);
  });

  it.each([
    [{ message: '', error: 'busy', detail: 'd' }, 'busy'],
    [{ detail: 'd' }, 'd'],
    [undefined, '请求失败 (429)'],
  ])('failure text of %j', (reply, text) => {
    expect(serviceFailureText(429, reply)).toBe(text);
  });
});

describe('source files', () => {
  const file = (type: string) => new File(['x'], 'f', { type });

  it.each([
    ['image/png', 'drop', null],
    ['image/jpg', 'chooser', null],
    ['image/bmp', 'drop', TYPE_REFUSED],
    ['image/bmp', 'paste', null],
    ['', 'chooser', TYPE_REFUSED],
  ] as const)('%s by %s', (type, via, expected) => {
    expect(typeRefusal(file(type), via)).toBe(expected);
  });

  it('refuses more than 10 MiB', () => {
    const sized = (size: number) => ({ size, type: 'image/png' }) as File;
    expect(sizeRefusal(sized(10 * 1024 * 1024))).toBeNull();
    expect(sizeRefusal(sized(10 * 1024 * 1024 + 1))).toBe(TOO_LARGE);
  });
});
