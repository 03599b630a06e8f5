// Which chosen file becomes the source image, and why one is refused.
import { ACCEPTED_TYPES, MAX_FILE_SIZE } from './types';

export const TYPE_REFUSED = '不支持的文件类型，请上传 PNG / JPG / WEBP / GIF 图片';
export const TOO_LARGE = '文件过大，最大支持 10MB';

export type FileVia = 'drop' | 'chooser' | 'paste';

// Dropped and chosen files must have an accepted type; pasted images skip that list.
export const typeRefusal = (file: File, via: FileVia): string | null =>
  via === 'paste' || ACCEPTED_TYPES.includes(file.type) ? null : TYPE_REFUSED;

export const sizeRefusal = (file: File): string | null => (file.size > MAX_FILE_SIZE ? TOO_LARGE : null);

export function pastedImage(items: DataTransferItemList | null | undefined): File | null {
  for (const item of Array.from(items ?? [])) {
    if (item.kind === 'file' && item.type.startsWith('image/')) return item.getAsFile();
  }
  return null;
}
