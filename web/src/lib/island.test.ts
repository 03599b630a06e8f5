import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DynamicIsland, type IslandData } from './island';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  DynamicIsland.hide();
  vi.useRealTimers();
});

describe('DynamicIsland', () => {
  it('a later update outlives the timer of an earlier one', () => {
    const seen: (IslandData | null)[] = [];
    const unsubscribe = DynamicIsland.subscribe((d) => seen.push(d));
    const second: IslandData = { type: 'notification', title: 'b' };
    DynamicIsland.show({ type: 'notification', title: 'a', duration: 3000 });
    vi.advanceTimersByTime(1000);
    DynamicIsland.show(second);
    vi.advanceTimersByTime(5000);
    expect(seen[seen.length - 1]).toBe(second);
    unsubscribe();
  });

  it('hides an update after its duration and delivers the current state to new subscribers', () => {
    DynamicIsland.show({ type: 'thinking', title: 'x', duration: 3000 });
    const late: (IslandData | null)[] = [];
    const unsubscribe = DynamicIsland.subscribe((d) => late.push(d));
    vi.advanceTimersByTime(3000);
    expect(late).toEqual([{ type: 'thinking', title: 'x', duration: 3000 }, null]);
    expect(vi.getTimerCount()).toBe(0);
    unsubscribe();
  });
});
