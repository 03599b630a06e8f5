// Object addresses of local files and blobs, each released once nothing shows it any more.
import { useEffect, useRef } from 'react';

export class ObjectUrls {
  private readonly live = new Set<string>();

  make(blob: Blob): string {
    const url = URL.createObjectURL(blob);
    this.live.add(url);
    return url;
  }

  // Only addresses made here are released, each once.
  release(url: string): void {
    if (this.live.delete(url)) URL.revokeObjectURL(url);
  }

  // Releases every address made here that none of the given texts mentions.
  releaseUnused(inUse: readonly string[]): void {
    for (const url of [...this.live]) {
      if (!inUse.some((text) => text.includes(url))) this.release(url);
    }
  }

  releaseAll(): void {
    this.releaseUnused([]);
  }
}

// Addresses that live as long as the component: all are released when it goes.
export function useObjectUrls(): ObjectUrls {
  const urls = useRef<ObjectUrls | null>(null);
  urls.current ??= new ObjectUrls();
  const owned = urls.current;
  useEffect(() => () => owned.releaseAll(), [owned]);
  return owned;
}
