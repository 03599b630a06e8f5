// Object URLs made for attached files. One lives while the attachment strip or the messages on
// screen refer to it; the rest are released.

const live = new Set<string>();

export function objectUrlFor(file: Blob): string {
  const url = URL.createObjectURL(file);
  live.add(url);
  return url;
}

export function releaseObjectUrl(url: string): void {
  if (!live.delete(url)) return;
  URL.revokeObjectURL(url);
}

// Releases every URL made here that none of the given texts mentions.
export function releaseUnused(inUse: readonly string[]): void {
  for (const url of [...live]) {
    if (!inUse.some((text) => text.includes(url))) releaseObjectUrl(url);
  }
}
