import { afterEach, describe, expect, it, vi } from 'vitest';
import { saveBlob } from './download';

afterEach(() => vi.useRealTimers());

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
