// The image view's web-service requests: generation and edits, and uploads of source images.
// The model list is the shared one of lib/image-models.
import { refusedAs } from '../../lib/failure-text';
import { isImageAddress } from '../../lib/image-address';
import { IMAGE_VIEW_READING, requestImageAddresses } from '../../lib/image-reply';
import { isRecord } from '../../lib/json-reply';
import { postForm } from '../../lib/service-fetch';
import type { GenParams } from './types';

export const UPLOAD_FAILED = '上传失败';
export const UPLOAD_MALFORMED = '上传返回格式异常';

// Text to image posts to generate; the other two modes post the source image to edit.
export function generationRequest(params: GenParams): { path: string; body: Record<string, unknown> } {
  if (params.mode === 'text2img') {
    const body: Record<string, unknown> = { prompt: params.prompt, model: params.model, size: params.size, count: params.count };
    if (params.negativePrompt) body.negativePrompt = params.negativePrompt;
    if (params.style) body.style = params.style;
    return { path: '/api/image/generate', body };
  }
  return {
    path: '/api/image/edit',
    body: { prompt: params.prompt, imageUrl: params.imageUrl, model: params.model, strength: params.strength ?? 0.6 },
  };
}

// The addresses of the new images; rejects with the text the view shows.
export async function requestImages(params: GenParams, base: string, signal: AbortSignal): Promise<string[]> {
  const { path, body } = generationRequest(params);
  return requestImageAddresses(path, body, IMAGE_VIEW_READING, { base, signal });
}

const present = (value: unknown) => value !== undefined && value !== null;

// The uploaded file's address: first present of url, imageUrl, file.url, path, data.url.
export function uploadAddress(reply: unknown): string | null {
  if (!isRecord(reply)) return null;
  const nested = (key: string) => (isRecord(reply[key]) ? (reply[key] as Record<string, unknown>).url : undefined);
  const found = [reply.url, reply.imageUrl, nested('file'), reply.path, nested('data')].find(present);
  return isImageAddress(found) ? found : null;
}

// The service's address of an uploaded source image; rejects with the text the view shows.
export async function uploadSource(file: File, base: string): Promise<string> {
  const form = new FormData();
  form.append('file', file);
  // An upload refusal shows its status alone, whatever text its reply holds.
  const reply = await postForm('/api/upload', form, { base }).catch(refusedAs([], UPLOAD_FAILED));
  const address = uploadAddress(reply);
  if (!address) throw new Error(UPLOAD_MALFORMED);
  return address;
}
