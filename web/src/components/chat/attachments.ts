// Files attached to a message: uploading them, the local fallback and the image marks they add.
import { ObjectUrls } from '../../lib/object-urls';
import { requestUpload } from './service';

export interface Attachment {
  url: string;
  name: string;
  // "image", "file", or the category the service gives.
  type: string;
}

export const MAX_UPLOAD_BYTES = 50 * 1024 * 1024;

// Addresses of files attached from the page itself. One lives while the attachment strip or the
// messages on screen refer to it, so it outlives the view that made it.
export const attachedFiles = new ObjectUrls();

function localAttachment(file: File): Attachment {
  return { url: attachedFiles.make(file), name: file.name, type: file.type.startsWith('image/') ? 'image' : 'file' };
}

// The attachment for one file, or null when it is too large or the service refused it; without
// a usable reply the file is attached from the page.
export async function uploadFile(file: File): Promise<Attachment | null> {
  if (file.size > MAX_UPLOAD_BYTES) return null;
  const outcome = await requestUpload(file);
  if (outcome.kind === 'refused') return null;
  if (outcome.kind === 'unavailable') return localAttachment(file);
  return { url: outcome.url, name: outcome.name ?? file.name, type: outcome.category ?? 'file' };
}

// The text to send: image attachments become image marks on lines of their own; other
// attachments do not travel with the message.
export function withImageMarks(text: string, attachments: readonly Attachment[]): string {
  return attachments.filter((a) => a.type === 'image').reduce((out, a) => `${out}\n![${a.name}](${a.url})`, text);
}
