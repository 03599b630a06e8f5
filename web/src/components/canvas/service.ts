// The canvas's requests to the web service.
import { normalizeImages, readImageModels } from '../../lib/image-reply';
import { readJsonReply, serviceFailureText } from '../../lib/json-reply';
import { serviceUrl } from '../../lib/service-url';
import type { ImageModel } from './types';

export const NO_IMAGE = '未返回任何图片，请稍后重试';
export const UNKNOWN_FAILURE = '发生未知错误，请稍后重试';

const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };

export async function fetchModels(apiBase: string, signal: AbortSignal): Promise<ImageModel[]> {
  const reply = await fetch(serviceUrl('/api/image/models', apiBase), { headers: { Accept: 'application/json' }, signal });
  if (!reply.ok) return [];
  return readImageModels(await reply.json());
}

// POSTs an image request and resolves to the first returned address, or rejects with the failure text.
export async function postImageRequest(apiBase: string, path: string, body: Record<string, unknown>): Promise<string> {
  const reply = await fetch(serviceUrl(path, apiBase), { method: 'POST', headers: JSON_HEADERS, body: JSON.stringify(body) });
  if (!reply.ok) throw new Error(serviceFailureText(reply.status, await readJsonReply(reply)));
  const [first] = normalizeImages(await reply.json());
  if (first === undefined) throw new Error(NO_IMAGE);
  return first;
}

export const errorText = (error: unknown): string =>
  error instanceof Error && error.message ? error.message : UNKNOWN_FAILURE;
