// The status island's module-level state: one current update and its subscribers.

export type IslandState = 'idle' | 'thinking' | 'progress' | 'notification' | 'expanded';

export interface IslandData {
  type: IslandState;
  title?: string;
  body?: string;
  // 0 to 1; absent counts as 0.
  progress?: number;
  icon?: string;
  // Milliseconds until the island hides itself; 0 or absent: it stays.
  duration?: number;
}

export type IslandSubscriber = (data: IslandData | null) => void;

const subscribers = new Set<IslandSubscriber>();
let current: IslandData | null = null;
let hideTimer: ReturnType<typeof setTimeout> | null = null;

function publish(data: IslandData | null): void {
  current = data;
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
  for (const subscriber of [...subscribers]) subscriber(data);
}

export const DynamicIsland = {
  show(data: IslandData): void {
    publish(data);
    if (data.duration && data.duration > 0) {
      hideTimer = setTimeout(() => {
        hideTimer = null;
        if (current === data) DynamicIsland.hide();
      }, data.duration);
    }
  },
  hide(): void {
    publish(null);
  },
  subscribe(subscriber: IslandSubscriber): () => void {
    subscribers.add(subscriber);
    subscriber(current);
    return () => void subscribers.delete(subscriber);
  },
};
