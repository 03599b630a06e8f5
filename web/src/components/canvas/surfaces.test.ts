import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSurface, loadImage } from './surfaces';

describe('drawing surfaces', () => {
  afterEach(() => vi.restoreAllMocks());

  it('a surface the browser cannot back fails with the canvas text', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(() => createSurface(10, 10)).toThrow('画布初始化失败');
  });

  it('an image whose job ends fails at once, as one that cannot load', async () => {
    const job = new AbortController();
    const loading = loadImage('https://svc/a.png', job.signal);
    job.abort();
    await expect(loading).rejects.toThrow('图片加载失败');
    await expect(loadImage('https://svc/b.png', job.signal)).rejects.toThrow('图片加载失败');
  });
});
