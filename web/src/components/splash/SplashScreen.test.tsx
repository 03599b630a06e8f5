import { act, render } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SplashScreen } from './SplashScreen';

// A 2D context that accepts every call; gradients take their colour stops.
const fakeContext = new Proxy({} as Record<string | symbol, unknown>, {
  get: (_target, name) =>
    name === 'createLinearGradient' || name === 'createRadialGradient' ? () => ({ addColorStop() {} }) : () => undefined,
  set: () => true,
});

// The timeline tests run without a context, so seconds of fake time paint no frames.
const withContext = (ctx: unknown) => vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as CanvasRenderingContext2D);

beforeEach(() => {
  vi.useFakeTimers();
  withContext(null);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('SplashScreen', () => {
  it('walks its timeline and reports finished once, at 4100 ms, under strict mode', () => {
    const onFinish = vi.fn();
    const { container } = render(
      <StrictMode>
        <SplashScreen onFinish={onFinish} />
      </StrictMode>,
    );
    const root = container.querySelector('.splash-screen')!;
    const steps: [number, string, boolean][] = [
      [1399, '.splash-logo--visible', false],
      [1, '.splash-logo--visible', true],
      [799, '.splash-brand--visible', false],
      [1, '.splash-version--visible', true],
    ];
    for (const [ms, selector, present] of steps) {
      act(() => vi.advanceTimersByTime(ms));
      expect(container.querySelector(selector) !== null, `${selector} after ${ms}`).toBe(present);
    }
    expect(root.textContent).toContain('珀岚智能 · 触手可及');
    act(() => vi.advanceTimersByTime(1199));
    expect(root.classList.contains('splash-screen--fadeout')).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(root.classList.contains('splash-screen--fadeout')).toBe(true);
    act(() => vi.advanceTimersByTime(699));
    expect(onFinish).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onFinish).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(10000));
    expect(onFinish).toHaveBeenCalledTimes(1);
  });

  it('keeps its timeline when the caller passes a new callback', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = render(<SplashScreen onFinish={first} />);
    act(() => vi.advanceTimersByTime(3000));
    rerender(<SplashScreen onFinish={second} />);
    act(() => vi.advanceTimersByTime(1100));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('removed early, it never reports and releases its frame, timers and resize listener', () => {
    withContext(fakeContext);
    const onFinish = vi.fn();
    const cancelFrame = vi.spyOn(window, 'cancelAnimationFrame');
    const removeListener = vi.spyOn(window, 'removeEventListener');
    const { unmount } = render(<SplashScreen onFinish={onFinish} />);
    act(() => vi.advanceTimersByTime(2000));
    unmount();
    expect(cancelFrame).toHaveBeenCalled();
    expect(removeListener).toHaveBeenCalledWith('resize', expect.any(Function));
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10000);
    expect(onFinish).not.toHaveBeenCalled();
  });
});
