// Copying a result's address, and the mark of the card just copied, which clears after a moment
// unless another copy replaced it.
import { useEffect, useState } from 'react';
import { copyText } from './clipboard';
import type { GeneratedImage } from './types';

const COPIED_MS = 1600;
const COPY_REFUSED = '复制失败，请手动复制链接';

export interface CopyLink {
  copiedId: string | null;
  copy: (image: GeneratedImage) => Promise<void>;
}

export function useCopyLink(report: (error: string) => void): CopyLink {
  // A new record per copy, so a second copy of the same card starts the clearing time again.
  const [copied, setCopied] = useState<{ id: string } | null>(null);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async (image: GeneratedImage) => {
    if (await copyText(image.url)) setCopied({ id: image.id });
    else report(COPY_REFUSED);
  };

  return { copiedId: copied?.id ?? null, copy };
}
