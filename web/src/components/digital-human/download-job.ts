// The one model download the page runs at a time. It lives at module level because the native
// command outlives the view: a view that is left and entered again sees the running download
// instead of starting it a second time.
import { decode } from '../../lib/decode';
import { invoke, onDesktopEvent } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { downloadProgressEvent } from '../../lib/native-records';
import { fractionToPercent } from './replies';

export interface DownloadState {
  modelType: string;
  percent: number;
  message: string;
}

export interface DownloadFinish {
  modelType: string;
  // null when the command resolved.
  error: string | null;
}

let running: DownloadState | null = null;
const changeListeners = new Set<() => void>();
const finishListeners = new Set<(finish: DownloadFinish) => void>();

function update(next: DownloadState | null): void {
  running = next;
  changeListeners.forEach((listener) => listener());
}

export function currentDownload(): DownloadState | null {
  return running;
}

export function subscribeDownload(listener: () => void): () => void {
  changeListeners.add(listener);
  return () => void changeListeners.delete(listener);
}

export function onDownloadFinished(listener: (finish: DownloadFinish) => void): () => void {
  finishListeners.add(listener);
  return () => void finishListeners.delete(listener);
}

// Starts the download unless one is running; false when it was not started. The download counts
// as finished when its command settles, whatever the progress events said before.
export function startDownload(modelType: string): boolean {
  if (running) return false;
  update({ modelType, percent: 0, message: '准备下载...' });
  const unlisten = onDesktopEvent('dh-download-progress', (payload) => {
    const event = decode(downloadProgressEvent, payload);
    if (running?.modelType !== modelType || event?.model_type !== modelType) return;
    update({ modelType, percent: fractionToPercent(event.progress), message: event.message || running.message });
  });
  const finish = (error: string | null) => {
    unlisten();
    update(null);
    finishListeners.forEach((listener) => listener({ modelType, error }));
  };
  invoke('dh_download_model', { modelType }).then(
    () => finish(null),
    (err: unknown) => finish(textOf(err)),
  );
  return true;
}
