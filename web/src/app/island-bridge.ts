// Status-island updates become system notifications while the main window is not in front.
import type { IslandData } from '../lib/island';
import { DynamicIsland } from '../lib/island';
import { isMainWindowActive, sendNativeNotification } from '../lib/desktop-env';

export interface NotificationText {
  title: string;
  body: string;
}

export function notificationFor(data: IslandData | null): NotificationText | null {
  if (!data || data.type === 'idle') return null;
  const body = data.body || (data.type === 'thinking' ? 'AI 思考中…' : '');
  if (!body) return null;
  return { title: data.title || 'Pelkin', body };
}

export function bridgeIslandToNotifications(): () => void {
  return DynamicIsland.subscribe((data) => {
    const text = notificationFor(data);
    if (!text) return;
    void isMainWindowActive().then((active) => {
      if (!active) void sendNativeNotification(text.title, text.body);
    });
  });
}
