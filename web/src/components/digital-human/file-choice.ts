// Choosing a file inside the desktop through the shell's dialog plugin.
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { FileFilter } from '../../lib/shell-records';

export const IMAGE_FILTER: FileFilter = { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp', 'bmp'] };
export const AUDIO_FILTER: FileFilter = { name: 'Audio', extensions: ['wav', 'mp3', 'flac', 'ogg', 'm4a'] };

// The dialog answers one path, a list of paths, or null when cancelled; null here means nothing was chosen.
export function chosenPath(answer: unknown): string | null {
  const first = Array.isArray(answer) ? answer[0] : answer;
  return typeof first === 'string' && first !== '' ? first : null;
}

// A dialog that fails chooses nothing; its failure goes to `notice`.
export async function chooseFile(filter: FileFilter, notice: (error: string) => void): Promise<string | null> {
  try {
    const answer = await invoke('plugin:dialog|open', {
      options: { multiple: false, directory: false, filters: [filter] },
    });
    return chosenPath(answer);
  } catch (err) {
    notice(`选择文件失败: ${textOf(err)}`);
    return null;
  }
}

// The last part of a path, split at "/" or "\".
export function fileNameOf(path: string, fallback: string): string {
  return path.split(/[/\\]/).pop() || fallback;
}

export function withoutSuffix(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}
