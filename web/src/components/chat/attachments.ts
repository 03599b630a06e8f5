// Files attached to a message: uploading them, the local fallback and the image marks they add.
import { objectUrlFor } from './object-urls';

export interface Attachment {
  url: string;
  name: string;
  // "image", "file", or the category the service gives.
  type: string;
}

export const MAX_UPLOAD_BYTES = 50 * 1024 * 1024;
export const UPLOAD_PATH = '/api/upload';

interface UploadReply {
  success?: unknown;
  data?: { url?: unknown; originalName?: unknown; category?: unknown } | null;
}

function localAttachment(file: File): Attachment {
  return { url: objectUrlFor(file), name: file.name, type: file.type.startsWith('image/') ? 'image' : 'file' };
}

// The service's reply as an attachment, null when the service refused the file, or undefined
// when the reply cannot be used (the file is then attached locally).
function fromReply(reply: UploadReply | null, file: File): Attachment | null | undefined {
  if (reply?.success === false) return null;
  const data = reply?.data;
  if (reply?.success !== true || typeof data?.url !== 'string' || !data.url) return undefined;
  return {
    url: data.url,
    name: typeof data.originalName === 'string' ? data.originalName : file.name,
    type: typeof data.category === 'string' ? data.category : 'file',
  };
}

// The attachment for one file, or null when it is too large or the service refused it.
export async function uploadFile(file: File): Promise<Attachment | null> {
  if (file.size > MAX_UPLOAD_BYTES) return null;
  let reply: UploadReply | null;
  try {
    const form = new FormData();
    form.append('file', file);
    const response = await fetch(UPLOAD_PATH, { method: 'POST', body: form });
    reply = (await response.json()) as UploadReply | null;
    if (!response.ok && reply?.success !== false) return localAttachment(file);
  } catch {
    return localAttachment(file);
  }
  const attachment = fromReply(reply, file);
  return attachment === undefined ? localAttachment(file) : attachment;
}

// The text to send: image attachments become image marks on lines of their own; other
// attachments do not travel with the message.
export function withImageMarks(text: string, attachments: readonly Attachment[]): string {
  return attachments.filter((a) => a.type === 'image').reduce((out, a) => `${out}\n![${a.name}](${a.url})`, text);
}
