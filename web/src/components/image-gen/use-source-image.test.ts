import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TYPE_REFUSED } from './source-file';
import { useSourceImage } from './use-source-image';

let uploads: ((reply: Response) => void)[];
let revoked: string[];
beforeEach(() => {
  uploads = [];
  revoked = [];
  let serial = 0;
  vi.stubGlobal('fetch', () => new Promise<Response>((resolve) => uploads.push(resolve)));
  // jsdom has no object addresses.
  URL.createObjectURL = () => `blob:test/${++serial}`;
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
});
afterEach(() => vi.unstubAllGlobals());

const png = (name: string) => new File(['x'], name, { type: 'image/png' });
const uploaded = (url: string) => new Response(JSON.stringify({ url }));

function setUp() {
  const report = vi.fn();
  const hook = renderHook(() => useSourceImage('', report));
  return { report, hook, current: () => hook.result.current };
}

describe('source image', () => {
  it('shows the file at once, then the uploaded address, and releases the local one', async () => {
    const { current } = setUp();
    act(() => void current().take(png('a.png'), 'chooser'));
    expect(current()).toMatchObject({ source: { preview: 'blob:test/1', remote: null }, uploading: true });
    await act(async () => uploads[0](uploaded('https://x/a.png')));
    expect(current()).toMatchObject({ source: { preview: 'https://x/a.png', remote: 'https://x/a.png' }, uploading: false });
    expect(revoked).toEqual(['blob:test/1']);
  });

  it('an upload that ends after its file was replaced or removed changes nothing', async () => {
    const { current, report } = setUp();
    act(() => void current().take(png('a.png'), 'chooser'));
    act(() => void current().take(png('b.png'), 'chooser'));
    expect(revoked).toEqual(['blob:test/1']);
    await act(async () => uploads[0](uploaded('https://x/a.png')));
    // The newer upload still runs.
    expect(current()).toMatchObject({ source: { preview: 'blob:test/2', remote: null }, uploading: true });

    act(() => current().remove());
    await act(async () => uploads[1](new Response('', { status: 500 })));
    expect(current()).toMatchObject({ source: null, uploading: false });
    expect(report).not.toHaveBeenCalled();
    expect(revoked).toEqual(['blob:test/1', 'blob:test/2']);
  });

  it.each([
    ['a refused type, with no preview', new File(['x'], 'a.bmp', { type: 'image/bmp' }), TYPE_REFUSED, 0],
    ['a failed upload', png('a.png'), '上传失败 (500)', 1],
  ])('clears the source on %s and reports it', async (_name, file, text, requestCount) => {
    const { current, report, hook } = setUp();
    act(() => void current().take(png('first.png'), 'chooser'));
    await act(async () => uploads[0](uploaded('https://x/first.png')));
    act(() => void current().take(file, 'drop'));
    await act(async () => uploads[1]?.(new Response('', { status: 500 })));
    expect(uploads).toHaveLength(1 + requestCount);
    expect(current().source).toBeNull();
    expect(report).toHaveBeenCalledWith(text);
    hook.unmount();
    expect(revoked).toEqual(requestCount ? ['blob:test/1', 'blob:test/2'] : ['blob:test/1']);
  });
});
