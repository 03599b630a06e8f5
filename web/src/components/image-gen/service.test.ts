import { describe, expect, it } from 'vitest';
import { answerFetch, decoderText } from '../../lib/fetch-stub.test-support';
import { generationRequest, requestImages, uploadAddress, uploadSource, UPLOAD_MALFORMED } from './service';
import { typeRefusal, sizeRefusal, TOO_LARGE, TYPE_REFUSED } from './source-file';


describe('requests', () => {
  it('text to image leaves out empty negative prompt and style', async () => {
    const seen = answerFetch(200, '["https://x/a.png"]');
    const params = { mode: 'text2img', prompt: 'p', model: 'm', size: '512x512', count: 3, negativePrompt: '', style: '' } as const;
    await expect(requestImages(params, 'https://svc/', new AbortController().signal)).resolves.toEqual(['https://x/a.png']);
    expect(seen[0].url).toBe('https://svc/api/image/generate');
    expect(seen[0].init.headers).toEqual({ 'Content-Type': 'application/json', Accept: 'application/json' });
    expect(JSON.parse(String(seen[0].init.body))).toEqual({ prompt: 'p', model: 'm', size: '512x512', count: 3 });
    const full = generationRequest({ mode: 'text2img', prompt: 'p', model: 'm', size: 's', count: 1, negativePrompt: 'n', style: 'anime' });
    expect(full.path).toBe('/api/image/generate');
    expect(full.body).toMatchObject({ negativePrompt: 'n', style: 'anime' });
  });

  it.each([
    ['img2img', { strength: 0.3 }, 0.3],
    ['style', {}, 0.6],
  ] as const)('%s posts to edit, strength %s', (mode, extra, strength) => {
    const { path, body } = generationRequest({ mode, prompt: 'p', model: 'm', imageUrl: 'https://x/s.png', count: 1, ...extra });
    expect(path).toBe('/api/image/edit');
    expect(body).toEqual({ prompt: 'p', imageUrl: 'https://x/s.png', model: 'm', strength });
  });

  it.each([
    [429, '{"message":"","error":"busy","detail":"d"}', 'busy'],
    [429, '{"detail":"d"}', 'd'],
    [429, '<html>', '请求失败 (429)'],
    [200, 'not json', decoderText('not json')],
    [200, '{"images":[]}', '未返回任何图片，请稍后重试'],
  ])('a %i reply %s fails with %j', async (status, body, text) => {
    answerFetch(status, body);
    const params = { mode: 'text2img', prompt: 'p', model: 'm' } as const;
    await expect(requestImages(params, '', new AbortController().signal)).rejects.toThrow(text);
  });

  it('uploads one part "file" with no headers of its own', async () => {
    const seen = answerFetch(200, '{"url":"https://x/u.png"}');
    const file = new File(['x'], 'a.png', { type: 'image/png' });
    await expect(uploadSource(file, 'https://svc')).resolves.toBe('https://x/u.png');
    expect(seen[0].url).toBe('https://svc/api/upload');
    expect(seen[0].init.headers).toBeUndefined();
    expect((seen[0].init.body as FormData).get('file')).toBeInstanceOf(File);
  });

  it.each([
    [500, '{"url":"https://x/u.png"}', '上传失败 (500)'],
    [200, '{"url":"/relative.png"}', UPLOAD_MALFORMED],
    [200, 'not json', decoderText('not json')],
  ])('an upload answered %i %s fails with %j', async (status, body, text) => {
    answerFetch(status, body);
    await expect(uploadSource(new File(['x'], 'a.png'), '')).rejects.toThrow(text);
  });
});

describe('reply readers', () => {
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
