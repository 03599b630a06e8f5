import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copyText } from './clipboard';
import type { GeneratedImage } from './types';
import { useCopyLink } from './use-copy-link';

vi.mock('./clipboard', () => ({ copyText: vi.fn() }));

const image = (id: string) => ({ id, url: `https://x/${id}.png` }) as GeneratedImage;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('copy link', () => {
  it('marks the copied card for 1.6 s after its latest copy', async () => {
    vi.mocked(copyText).mockResolvedValue(true);
    const { result } = renderHook(() => useCopyLink(() => undefined));
    await act(() => result.current.copy(image('a')));
    expect(copyText).toHaveBeenLastCalledWith('https://x/a.png');
    expect(result.current.copiedId).toBe('a');
    act(() => vi.advanceTimersByTime(1000));
    await act(() => result.current.copy(image('a')));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.copiedId).toBe('a');
    await act(() => result.current.copy(image('b')));
    expect(result.current.copiedId).toBe('b');
    act(() => vi.advanceTimersByTime(1600));
    expect(result.current.copiedId).toBeNull();
  });

  it('a refused copy is reported and marks nothing', async () => {
    vi.mocked(copyText).mockResolvedValue(false);
    const report = vi.fn();
    const { result } = renderHook(() => useCopyLink(report));
    await act(() => result.current.copy(image('a')));
    expect(report).toHaveBeenCalledWith('复制失败，请手动复制链接');
    expect(result.current.copiedId).toBeNull();
  });
});
