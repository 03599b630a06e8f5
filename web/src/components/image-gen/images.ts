// Image addresses out of the service's replies, and the names results are saved under.
import { isImageAddress } from '../../lib/image-address';
import { isRecord } from '../../lib/json-reply';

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

// Every image address of a reply, in its order; addresses of other schemes are dropped.
export function normalizeImages(data: unknown): string[] {
  let items: unknown[];
  if (Array.isArray(data)) items = data;
  else if (isRecord(data))
    items =
      firstArray(data, ['images', 'urls', 'results', 'data']) ??
      (isRecord(data.data) ? firstArray(data.data, ['urls', 'images', 'results']) : undefined) ?? [data];
  else items = [];
  return items.map(itemAddress).filter(isImageAddress);
}

const EXTENSION = /\.(png|jpe?g|webp|gif)/i;

export function downloadName(id: string, url: string): string {
  const found = EXTENSION.exec(url);
  return `pelkin-${id}.${found ? found[1].toLowerCase() : 'png'}`;
}

export const uid = (): string => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
