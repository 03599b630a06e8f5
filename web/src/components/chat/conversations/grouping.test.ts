import { afterAll, describe, expect, it } from 'vitest';
import type { Conversation } from './conversation';
import { filterConversations, formatRelative, groupByDate } from './grouping';

const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

// Node re-reads the zone whenever TZ is assigned.
function inZone(zone: string) {
  process.env.TZ = zone;
}

const at = (iso: string) => Date.parse(iso);
const conv = (id: string, updatedAt: number, title = id, lastMessage = ''): Conversation => ({
  id,
  title,
  lastMessage,
  updatedAt,
  messageCount: 2,
});
const labels = (list: Conversation[], now: number) => groupByDate(list, now).map((g) => [g.label, g.conversations.map((c) => c.id)]);

describe('groupByDate in Asia/Shanghai (no daylight saving)', () => {
  // 2025-06-15 10:00 local.
  const now = at('2025-06-15T02:00:00Z');

  it.each([
    { name: 'just after midnight is today', updatedAt: at('2025-06-14T16:00:00Z'), label: '今天' },
    { name: 'just before midnight is yesterday', updatedAt: at('2025-06-14T15:59:59Z'), label: '昨天' },
    { name: 'start of yesterday', updatedAt: at('2025-06-13T16:00:00Z'), label: '昨天' },
    { name: 'two days back', updatedAt: at('2025-06-13T15:59:59Z'), label: '过去 7 天' },
    { name: 'seven days before midnight', updatedAt: at('2025-06-07T16:00:00Z'), label: '过去 7 天' },
    { name: 'eight days back', updatedAt: now - 8 * 86_400_000, label: '过去 30 天' },
    { name: 'thirty days before midnight', updatedAt: at('2025-05-15T16:00:00Z'), label: '过去 30 天' },
    { name: 'older', updatedAt: at('2025-05-15T15:59:59Z'), label: '更早' },
    { name: 'a time in the future', updatedAt: now + 60_000, label: '今天' },
  ])('$name → $label', ({ updatedAt, label }) => {
    inZone('Asia/Shanghai');
    expect(labels([conv('a', updatedAt)], now)).toEqual([[label, ['a']]]);
  });

  it('shows groups in fixed order, keeps the given order within a group, and drops empty groups', () => {
    inZone('Asia/Shanghai');
    const list = [
      conv('old', at('2025-01-01T00:00:00Z')),
      conv('today-late', now - 60_000),
      conv('yesterday', now - 20 * 3_600_000),
      conv('today-early', now - 3_600_000),
    ];
    expect(labels(list, now)).toEqual([
      ['今天', ['today-late', 'today-early']],
      ['昨天', ['yesterday']],
      ['更早', ['old']],
    ]);
  });
});

describe('groupByDate across a daylight-saving change (Europe/Berlin)', () => {
  // Clocks went forward on 2025-03-30 at 02:00. Now is 2025-03-31 10:00 CEST; local midnight is
  // 2025-03-30T22:00Z, and one fixed day earlier is 2025-03-29T22:00Z (23:00 local on the 29th).
  const now = at('2025-03-31T08:00:00Z');

  it.each([
    { name: 'local midnight today', updatedAt: at('2025-03-30T22:00:00Z'), label: '今天' },
    { name: 'start of the 30th (local midnight)', updatedAt: at('2025-03-29T23:00:00Z'), label: '昨天' },
    { name: 'the last hour of the 29th counts as yesterday', updatedAt: at('2025-03-29T22:30:00Z'), label: '昨天' },
    { name: 'before that shifted bound', updatedAt: at('2025-03-29T21:59:59Z'), label: '过去 7 天' },
  ])('$name → $label', ({ updatedAt, label }) => {
    inZone('Europe/Berlin');
    expect(labels([conv('a', updatedAt)], now)).toEqual([[label, ['a']]]);
  });
});

describe('formatRelative', () => {
  const now = at('2025-06-15T02:00:00Z');
  const minute = 60_000;
  const hour = 60 * minute;
  const day = 24 * hour;

  it.each([
    { name: 'under a minute', elapsed: 59_999, text: '刚刚' },
    { name: 'in the future', elapsed: -5 * minute, text: '刚刚' },
    { name: 'one minute', elapsed: minute, text: '1分钟前' },
    { name: '59 minutes', elapsed: 60 * minute - 1, text: '59分钟前' },
    { name: 'one hour', elapsed: hour, text: '1小时前' },
    { name: '23 hours', elapsed: 23 * hour, text: '23小时前' },
    { name: 'one day', elapsed: day, text: '1天前' },
    { name: 'six days', elapsed: 7 * day - 1, text: '6天前' },
    { name: 'exactly seven days: local month and day', elapsed: 7 * day, text: '6月8日' },
    { name: 'eight days', elapsed: 8 * day, text: '6月7日' },
  ])('$name → $text', ({ elapsed, text }) => {
    inZone('Asia/Shanghai');
    expect(formatRelative(now - elapsed, now)).toBe(text);
  });

  it('uses the local calendar date of the zone', () => {
    const then = at('2025-03-01T23:30:00Z');
    const later = then + 10 * day;
    inZone('Asia/Shanghai');
    expect(formatRelative(then, later)).toBe('3月2日');
    inZone('America/New_York');
    expect(formatRelative(then, later)).toBe('3月1日');
  });

  it('a conversation 23 hours old, before midnight, is yesterday with the hours text', () => {
    inZone('Asia/Shanghai');
    const updatedAt = now - 23 * hour;
    expect(labels([conv('a', updatedAt)], now)).toEqual([['昨天', ['a']]]);
    expect(formatRelative(updatedAt, now)).toBe('23小时前');
  });
});

describe('filterConversations', () => {
  const list = [conv('a', 0, 'React 组件', 'hello World'), conv('b', 0, 'Go 服务', 'ping'), conv('c', 0, 'x y', '')];

  it.each([
    { name: 'empty search lists all', search: '', ids: ['a', 'b', 'c'] },
    { name: 'blanks only list all', search: '   ', ids: ['a', 'b', 'c'] },
    { name: 'title, any case', search: 'react', ids: ['a'] },
    { name: 'last message, any case', search: 'WORLD', ids: ['a'] },
    { name: 'a leading blank is kept', search: ' y', ids: ['c'] },
    { name: 'no match', search: 'rust', ids: [] },
  ])('$name', ({ search, ids }) => {
    expect(filterConversations(list, search).map((c) => c.id)).toEqual(ids);
  });
});
