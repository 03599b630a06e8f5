// Saving a file from the page: an `<a download>` of an object address, released a moment later
// (the desktop program saves such downloads into the download folder).
import { ObjectUrls } from './object-urls';
import { TIME_LIMITS } from './time-limits';

const RELEASE_AFTER_MS = 1000;
const downloads = new ObjectUrls();

export function saveBlob(blob: Blob, name: string): void {
  const url = downloads.make(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => downloads.release(url), RELEASE_AFTER_MS);
}

// An image address saved under `name`; where it cannot be fetched (refused, a host without
// cross-origin access, or no whole reply within the limit) it opens in a new window instead,
// without opener or referrer.
export async function saveAddress(url: string, name: string): Promise<void> {
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(), TIME_LIMITS.imageLoadMs);
  try {
    const response = await fetch(url, { mode: 'cors', signal: limit.signal });
    if (!response.ok) throw new Error(String(response.status));
    saveBlob(await response.blob(), name);
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  } finally {
    clearTimeout(timer);
  }
}
