// The web service's image replies, shared by the image view and the canvas: the image addresses
// of a generation or edit request, and the model list.
import { NO_IMAGE_RETURNED, refusedAs } from './failure-text';
import { isImageAddress } from './image-address';
import { isRecord } from './json-reply';
import { postJson, type ServiceOptions } from './service-fetch';
import { TIME_LIMITS } from './time-limits';

export interface ImageModel {
  id: string;
  name: string;
  description?: string;
  capabilities?: string[];
}

const ITEM_KEYS = ['url', 'imageUrl', 'image'] as const;
const BASE64_KEYS = ['b64', 'base64'] as const;

function itemAddress(item: unknown): string | null {
  if (typeof item === 'string') return item;
  if (!isRecord(item)) return null;
  for (const key of ITEM_KEYS) if (typeof item[key] === 'string') return item[key] as string;
  for (const key of BASE64_KEYS) if (typeof item[key] === 'string') return `data:image/png;base64,${item[key] as string}`;
  return null;
}

const firstArray = (source: Record<string, unknown>, keys: readonly string[]): unknown[] | undefined =>
  keys.map((k) => source[k]).find(Array.isArray);

// Every image address of a reply, in its order. Addresses of other schemes than web, inline image
// and object addresses are dropped, so a reply of only such addresses holds no image.
export function normalizeImages(reply: unknown): string[] {
  let items: unknown[];
  if (Array.isArray(reply)) items = reply;
  else if (isRecord(reply))
    items =
      firstArray(reply, ['images', 'urls', 'results', 'data']) ??
      (isRecord(reply.data) ? firstArray(reply.data, ['urls', 'images', 'results']) : undefined) ?? [reply];
  else items = [reply];
  return items.map(itemAddress).filter(isImageAddress);
}

const optionalText = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

// The models of a reply: an array, else its `models`, else its `data`; texts serve as id and name.
export function readImageModels(reply: unknown): ImageModel[] {
  const list = Array.isArray(reply) ? reply : isRecord(reply) ? [reply.models, reply.data].find(Array.isArray) : undefined;
  return (list ?? []).flatMap((item): ImageModel[] => {
    if (typeof item === 'string') return [{ id: item, name: item }];
    if (!isRecord(item) || typeof item.id !== 'string') return [];
    const model: ImageModel = { id: item.id, name: optionalText(item.name) ?? item.id };
    const description = optionalText(item.description);
    if (description !== undefined) model.description = description;
    if (Array.isArray(item.capabilities)) model.capabilities = item.capabilities.filter((c): c is string => typeof c === 'string');
    return [model];
  });
}

const REFUSAL_KEYS = ['message', 'error', 'detail'];

// The image addresses of a generation or edit request, which waits as long as generation may; a
// refusal rejects with the reply's `message`, `error` or `detail` (else the status), a reply
// without any image with its own text.
export async function requestImageAddresses(path: string, body: object, options: ServiceOptions): Promise<string[]> {
  const reply = await postJson(path, body, { limitMs: TIME_LIMITS.generationMs, ...options }).catch(refusedAs(REFUSAL_KEYS));
  const addresses = normalizeImages(reply);
  if (addresses.length === 0) throw new Error(NO_IMAGE_RETURNED);
  return addresses;
}
