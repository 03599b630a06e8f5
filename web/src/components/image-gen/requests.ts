// The view's web-service requests and the reading of their replies.
import { isImageAddress } from '../../lib/image-address';
import { isRecord } from '../../lib/json-reply';
import { serviceUrl } from '../../lib/service-url';
import { EMPTY_LIST_MODELS, type GenParams, type ImageModel, type StylePreset } from './types';

export interface ServiceRequest {
  url: string;
  init: RequestInit;
}

const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };

export const modelListRequest = (base: string): ServiceRequest => ({
  url: serviceUrl('/api/image/models', base),
  init: { headers: { Accept: 'application/json' } },
});

// Text to image posts to generate; the other two modes post the source image to edit.
export function generationRequest(params: GenParams, base: string): ServiceRequest {
  if (params.mode === 'text2img') {
    const body: Record<string, unknown> = {
      prompt: params.prompt,
      model: params.model,
      size: params.size,
      count: params.count,
    };
    if (params.negativePrompt) body.negativePrompt = params.negativePrompt;
    if (params.style) body.style = params.style;
    return { url: serviceUrl('/api/image/generate', base), init: { method: 'POST', headers: JSON_HEADERS, body: JSON.stringify(body) } };
  }
  const body = { prompt: params.prompt, imageUrl: params.imageUrl, model: params.model, strength: params.strength ?? 0.6 };
  return { url: serviceUrl('/api/image/edit', base), init: { method: 'POST', headers: JSON_HEADERS, body: JSON.stringify(body) } };
}

export function uploadRequest(file: File, base: string): ServiceRequest {
  const form = new FormData();
  form.append('file', file);
  return { url: serviceUrl('/api/upload', base), init: { method: 'POST', body: form } };
}

export const modelsOrBuiltIn = (models: ImageModel[]): ImageModel[] => (models.length ? models : [...EMPTY_LIST_MODELS]);

const present = (value: unknown) => value !== undefined && value !== null;

// The uploaded file's address: first present of url, imageUrl, file.url, path, data.url.
export function uploadAddress(reply: unknown): string | null {
  if (!isRecord(reply)) return null;
  const nested = (key: string) => (isRecord(reply[key]) ? (reply[key] as Record<string, unknown>).url : undefined);
  const found = [reply.url, reply.imageUrl, nested('file'), reply.path, nested('data')].find(present);
  return isImageAddress(found) ? found : null;
}

export const stylePrompt = (preset: StylePreset): string =>
  `将图片转换为「${preset.name}」(${preset.en})风格，保留主体结构，应用该艺术风格的色彩与笔触`;
