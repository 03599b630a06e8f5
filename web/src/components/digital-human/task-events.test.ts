import { describe, expect, it } from 'vitest';
import { PipelineTaskFilter } from './task-events';

const ev = (task_id: unknown, n: number) => ({ task_id, n });

describe('pipeline event matching', () => {
  it('keeps events that come before the id and hands back only the task’s own', () => {
    const filter = new PipelineTaskFilter<ReturnType<typeof ev>>();
    const run = filter.begin();
    expect(filter.accept(ev('t1', 1))).toBe(false);
    expect(filter.accept(ev('old', 2))).toBe(false);
    expect(filter.accept(ev('t1', 3))).toBe(false);
    expect(filter.resolve(run, 't1')?.map((e) => e.n)).toEqual([1, 3]);
    expect(filter.accept(ev('t1', 4))).toBe(true);
    expect(filter.accept(ev('old', 5))).toBe(false);
    expect(filter.accept(ev(undefined, 6))).toBe(false);
  });

  it('ignores everything when no run is followed', () => {
    const filter = new PipelineTaskFilter<ReturnType<typeof ev>>();
    expect(filter.accept(ev('t1', 1))).toBe(false);
  });

  it('a run given up or overtaken does not start following when its reply arrives', () => {
    const filter = new PipelineTaskFilter<ReturnType<typeof ev>>();
    const first = filter.begin();
    filter.abandon();
    expect(filter.isCurrent(first)).toBe(false);
    expect(filter.resolve(first, 't1')).toBeNull();
    expect(filter.accept(ev('t1', 1))).toBe(false);

    const second = filter.begin();
    const third = filter.begin();
    expect(filter.resolve(second, 't2')).toBeNull();
    expect(filter.resolve(third, 't3')).toEqual([]);
  });
});
