import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSurface } from './surfaces';

describe('drawing surfaces', () => {
  afterEach(() => vi.restoreAllMocks());

  it('a surface the browser cannot back fails with the canvas text', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(() => createSurface(10, 10)).toThrow('画布初始化失败');
  });
});
