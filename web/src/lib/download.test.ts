import { afterEach, describe, expect, it, vi } from 'vitest';
import { saveAddress, saveBlob } from './download';
import { TIME_LIMITS } from './time-limits';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('saveBlob', () => {
  it('clicks a download link of an object address and releases the address a second later', () => {
    vi.useFakeTimers();
    const revoked: string[] = [];
    // jsdom has no object addresses.
    URL.createObjectURL = () => 'blob:test/1';
    URL.revokeObjectURL = (url: string) => void revoked.push(url);
    const clicked: { href: string; download: string; inPage: boolean }[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download, inPage: this.isConnected });
    });

    saveBlob(new Blob(['x']), 'canvas.png');
    expect(clicked).toEqual([{ href: 'blob:test/1', download: 'canvas.png', inPage: true }]);
    expect(document.querySelector('a[download]')).toBeNull();
    vi.advanceTimersByTime(999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:test/1']);
    click.mockRestore();
  });
});

describe('saveAddress', () => {
  const URL_ = 'https://img.example/a.png';
  // A host that takes the request and never answers; the fetch ends only when it is aborted.
  const hanging = (_url: string, init: RequestInit) =>
    new Promise<Response>((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));

  it.each([
    ['a refused status', () => Promise.resolve(new Response('', { status: 404 })), 0],
    ['a host without cross-origin access', () => Promise.reject(new TypeError('Failed to fetch')), 0],
    ['no reply within the limit', hanging, TIME_LIMITS.imageLoadMs],
  ])('%s opens the address in a new window instead', async (_case, answer, after) => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', vi.fn(answer));
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const saving = saveAddress(URL_, 'pelkin-1.png');
    if (after > 0) {
      await vi.advanceTimersByTimeAsync(after - 1);
      expect(open).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
    }
    await saving;
    expect(open).toHaveBeenCalledWith(URL_, '_blank', 'noopener,noreferrer');
  });
});
