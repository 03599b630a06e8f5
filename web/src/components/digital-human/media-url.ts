import { programUrl } from '../../lib/addresses';

// The start page's policy blocks "file://"; the shell serves the engine's result files of this run
// from its own origin under this address.
export function mediaUrl(path: string): string {
  return programUrl(`/media/?path=${encodeURIComponent(path)}`);
}
