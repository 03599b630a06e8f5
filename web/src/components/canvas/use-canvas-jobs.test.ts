import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openDocument } from './canvas-document';
import { layer } from './layer-fixture.test-support';
import { useCanvasJobs } from './use-canvas-jobs';

afterEach(() => vi.unstubAllGlobals());

// A service that never answers; the signal each request was sent with.
function silentService(): AbortSignal[] {
  const signals: AbortSignal[] = [];
  vi.stubGlobal('fetch', (_url: string, init: RequestInit) => {
    const signal = init.signal!;
    signals.push(signal);
    return new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
  });
  return signals;
}

describe('canvas jobs', () => {
  it('leaving the view during a generation aborts it, and its end changes nothing', async () => {
    const signals = silentService();
    const dispatch = vi.fn();
    const setError = vi.fn();
    const doc = { current: openDocument([layer('a')]) };
    const centreWorld = () => ({ x: 0, y: 0 });
    const hook = renderHook(() =>
      useCanvasJobs({ apiBase: 'https://svc', editModel: 'e', docRef: doc, dispatch, centreWorld, isPainted: () => false, setError }),
    );
    act(() => hook.result.current.generate('a cat', 'm', '512x512'));
    expect(hook.result.current.busy).toBe(true);
    hook.unmount();
    await act(async () => {});
    expect(signals.map((s) => s.aborted)).toEqual([true]);
    // Only the clearing of the error box as the generation began.
    expect(setError.mock.calls).toEqual([[null]]);
    expect(dispatch).not.toHaveBeenCalled();
  });
});
