import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DynamicIslandComponent } from './DynamicIslandComponent';
import { DynamicIsland, type IslandData } from '../../lib/island';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  act(() => DynamicIsland.hide());
  vi.useRealTimers();
});

const island = () => document.querySelector('.dynamic-island')!;
const has = (modifier: string) => island().classList.contains(`dynamic-island--${modifier}`);
const show = (data: IslandData) => act(() => DynamicIsland.show(data));

describe('DynamicIslandComponent', () => {
  it.each<[string, IslandData, string]>([
    ['thinking without a title', { type: 'thinking', body: '你好' }, 'AI 思考中你好'],
    ['progress, rounded to whole percent', { type: 'progress', progress: 0.456 }, '处理中46%'],
    ['progress without a value', { type: 'progress', title: '上传' }, '上传0%'],
    ['a notification with its icon', { type: 'notification', icon: '✅', title: '回复完成', body: 'ok' }, '✅回复完成ok'],
    ['expanded without a title', { type: 'expanded' }, 'Pelkin'],
  ])('shows %s', (_name, data, text) => {
    render(<DynamicIslandComponent />);
    show(data);
    expect(has('visible') && has('expanded')).toBe(true);
    expect(document.querySelector('.dynamic-island__content')!.textContent).toBe(text);
    if (data.type === 'progress') {
      const fill = document.querySelector<HTMLElement>('.dynamic-island__progress-fill')!;
      expect(fill.style.width).toBe(text.replace(/\D/g, '') + '%');
    }
  });

  it('hidden, it collapses at once and leaves 400 ms later; a show in between keeps it', () => {
    render(<DynamicIslandComponent />);
    show({ type: 'thinking', title: 'A' });
    act(() => DynamicIsland.hide());
    expect(has('expanded')).toBe(false);
    expect(has('visible')).toBe(true);
    act(() => vi.advanceTimersByTime(300));
    show({ type: 'notification', title: 'B' });
    act(() => vi.advanceTimersByTime(1000));
    expect(has('visible') && has('expanded')).toBe(true);
    expect(island().textContent).toBe('B');
    act(() => DynamicIsland.hide());
    act(() => vi.advanceTimersByTime(399));
    expect(has('visible')).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(has('visible')).toBe(false);
  });

  it('a timed update hides only itself', () => {
    render(<DynamicIslandComponent />);
    show({ type: 'notification', title: 'first', duration: 3000 });
    act(() => vi.advanceTimersByTime(1000));
    show({ type: 'notification', title: 'second' });
    act(() => vi.advanceTimersByTime(5000));
    expect(has('visible')).toBe(true);
    expect(island().textContent).toBe('second');
  });

  it('a click toggles the pill, which shows the title; idle neither expands nor toggles', () => {
    render(<DynamicIslandComponent />);
    show({ type: 'notification', title: '回复完成' });
    const inner = document.querySelector('.dynamic-island__inner')!;
    fireEvent.click(inner);
    expect(has('expanded')).toBe(false);
    expect(document.querySelector('.dynamic-island__pill-text')!.textContent).toBe('回复完成');
    fireEvent.click(inner);
    expect(has('expanded')).toBe(true);
    act(() => DynamicIsland.hide());
    show({ type: 'idle', title: '空闲' });
    expect(has('visible')).toBe(true);
    expect(has('expanded')).toBe(false);
    fireEvent.click(inner);
    expect(has('expanded')).toBe(false);
  });

  it('releases its subscription and close timer when removed', () => {
    const { unmount } = render(<DynamicIslandComponent />);
    show({ type: 'thinking' });
    act(() => DynamicIsland.hide());
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
