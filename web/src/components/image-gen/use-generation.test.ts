import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_SOURCE } from './submission';
import type { GeneratedImage, GenParams } from './types';
import { useGeneration } from './use-generation';

// Each request waits until the test answers it, abort or not.
let requests: { signal: AbortSignal; answer: (body: string) => void }[];
beforeEach(() => {
  requests = [];
  vi.stubGlobal('fetch', (_url: string, init: RequestInit) =>
    new Promise<Response>((resolve) => requests.push({ signal: init.signal!, answer: (body) => resolve(new Response(body)) })),
  );
});
afterEach(() => vi.unstubAllGlobals());

const text = (count: number): GenParams => ({ mode: 'text2img', prompt: 'p', model: 'm', count });

describe('generation', () => {
  it('a newer request replaces the one in flight, whose late reply changes nothing', async () => {
    const reported: GeneratedImage[] = [];
    const { result, unmount } = renderHook(() => useGeneration('', (image) => reported.push(image)));
    act(() => void result.current.run(text(3)));
    act(() => void result.current.run(text(2), 'card-1'));
    expect(requests[0].signal.aborted).toBe(true);

    await act(async () => requests[0].answer('["https://x/late.png"]'));
    expect(result.current).toMatchObject({ results: [], pending: { count: 2, regenerating: 'card-1' }, error: null });

    await act(async () => requests[1].answer('["https://x/a.png","https://x/b.png"]'));
    expect(result.current.results.map((r) => r.url)).toEqual(['https://x/a.png', 'https://x/b.png']);
    expect(result.current.pending).toBeNull();
    expect(reported.map((r) => r.url)).toEqual(['https://x/a.png', 'https://x/b.png']);

    act(() => void result.current.run(text(1)));
    unmount();
    expect(requests[2].signal.aborted).toBe(true);
  });

  it('an edit without an uploaded address fails before any request', async () => {
    const { result } = renderHook(() => useGeneration(''));
    await act(() => result.current.run({ mode: 'img2img', prompt: 'p', model: 'm', count: 1 }));
    expect(result.current).toMatchObject({ pending: null, error: NO_SOURCE });
    expect(requests).toHaveLength(0);
  });
});
