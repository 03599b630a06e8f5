// Reading the web service's image and model replies.
import { isRecord } from '../../lib/json-reply';
import type { ImageModel } from './types';

type Json = unknown;

const text = (value: Json): string | undefined => (typeof value === 'string' ? value : undefined);

function addressOf(item: Json): string | undefined {
  if (typeof item === 'string') return item;
  if (!isRecord(item)) return undefined;
  const direct = text(item.url) ?? text(item.imageUrl) ?? text(item.image);
  if (direct !== undefined) return direct;
  const b64 = text(item.b64) ?? text(item.base64);
  return b64 === undefined ? undefined : `data:image/png;base64,${b64}`;
}

// Every image address of a reply, in order.
export function normalizeImages(reply: Json): string[] {
  let items: Json[];
  if (Array.isArray(reply)) items = reply;
  else if (isRecord(reply)) {
    const list = [reply.images, reply.data, reply.results].find(Array.isArray);
    items = list ?? [reply];
  } else items = [reply];
  return items.map(addressOf).filter((a): a is string => a !== undefined);
}

// The model list of a reply; items that are texts serve as id and name.
export function readModels(reply: Json): ImageModel[] {
  const list = Array.isArray(reply)
    ? reply
    : isRecord(reply)
      ? [reply.models, reply.data].find(Array.isArray)
      : undefined;
  if (!list) return [];
  return list.flatMap((item): ImageModel[] => {
    if (typeof item === 'string') return [{ id: item, name: item }];
    if (isRecord(item) && typeof item.id === 'string') {
      return [
        {
          id: item.id,
          name: text(item.name) ?? item.id,
          description: text(item.description),
        },
      ];
    }
    return [];
  });
}
