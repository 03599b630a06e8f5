// Which conversations the search lists, their date groups and their relative time texts.
import type { Conversation } from './conversation';

export const DAY_MS = 86_400_000;

export function filterConversations(list: readonly Conversation[], search: string): Conversation[] {
  if (search.trim() === '') return [...list];
  const needle = search.toLowerCase();
  return list.filter((c) => c.title.toLowerCase().includes(needle) || c.lastMessage.toLowerCase().includes(needle));
}

export interface DateGroup {
  label: string;
  conversations: Conversation[];
}

// Bounds count whole fixed days back from local midnight, not calendar days: across a change of
// daylight-saving time they shift by that hour.
export function groupByDate(list: readonly Conversation[], now: number): DateGroup[] {
  const midnight = new Date(now).setHours(0, 0, 0, 0);
  const bounds: [string, number][] = [
    ['今天', midnight],
    ['昨天', midnight - DAY_MS],
    ['过去 7 天', midnight - 7 * DAY_MS],
    ['过去 30 天', midnight - 30 * DAY_MS],
    ['更早', -Infinity],
  ];
  const groups = bounds.map(([label]) => ({ label, conversations: [] as Conversation[] }));
  for (const c of list) groups[bounds.findIndex(([, lower]) => c.updatedAt >= lower)].conversations.push(c);
  return groups.filter((g) => g.conversations.length > 0);
}

export function formatRelative(updatedAt: number, now: number): string {
  const elapsed = now - updatedAt;
  const minutes = Math.floor(elapsed / 60_000);
  const hours = Math.floor(elapsed / 3_600_000);
  const days = Math.floor(elapsed / DAY_MS);
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes}分钟前`;
  if (hours < 24) return `${hours}小时前`;
  if (days < 7) return `${days}天前`;
  const date = new Date(updatedAt);
  return `${date.getMonth() + 1}月${date.getDate()}日`;
}
