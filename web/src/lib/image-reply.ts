// The web service's image replies, shared by the image view and the canvas: the image addresses
// of a generation or edit request, and the model list.
import { decode, lenient, listOf, record, text, type Decoder } from './decode';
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

const imageItem = record({ url: lenient(text), imageUrl: lenient(text), image: lenient(text), b64: lenient(text), base64: lenient(text) });

// An item's address: a text, else its first address field, else its base64 data as a PNG.
function itemAddress(item: unknown): string | null {
  if (typeof item === 'string') return item;
  const fields = decode(imageItem, item);
  if (!fields) return null;
  const data = fields.b64 ?? fields.base64;
  return fields.url ?? fields.imageUrl ?? fields.image ?? (data === undefined ? null : `data:image/png;base64,${data}`);
}

// How a view reads an image reply; the image view and the canvas read them differently.
export interface ImageReading {
  // The keys, in order, whose first array holds the items.
  lists: readonly string[];
  // Where `data` is an object instead: the keys, in order, whose first array there holds them.
  dataLists: readonly string[];
  // Whether a reply that is only a text is an address.
  bareText: boolean;
}

export const IMAGE_VIEW_READING: ImageReading = {
  lists: ['images', 'urls', 'results', 'data'],
  dataLists: ['urls', 'images', 'results'],
  bareText: false,
};

export const CANVAS_READING: ImageReading = { lists: ['images', 'data', 'results'], dataLists: [], bareText: true };

const firstArray = (source: Record<string, unknown>, keys: readonly string[]): unknown[] | undefined =>
  keys.map((k) => source[k]).find(Array.isArray);

// Every image address of a reply, in its order; an object holding none of the lists is one item.
// Addresses of other schemes than web, inline image and object addresses are dropped, so a reply
// of only such addresses holds no image.
export function normalizeImages(reply: unknown, reading: ImageReading): string[] {
  let items: unknown[];
  if (Array.isArray(reply)) items = reply;
  else if (isRecord(reply))
    items =
      firstArray(reply, reading.lists) ?? (isRecord(reply.data) ? firstArray(reply.data, reading.dataLists) : undefined) ?? [reply];
  else items = reading.bareText ? [reply] : [];
  return items.map(itemAddress).filter(isImageAddress);
}

const modelFields = record({ id: text, name: lenient(text), description: lenient(text), capabilities: lenient(listOf(text)) });

// A model: a text serves as its id and name; a record needs a text id, and its name defaults to it.
const imageModel: Decoder<ImageModel> = (value, path) => {
  if (typeof value === 'string') return { id: value, name: value };
  const { id, name, ...rest } = modelFields(value, path);
  return { id, name: name ?? id, ...rest };
};

const modelList = listOf(imageModel);
const modelHolder = record({ models: lenient(modelList), data: lenient(modelList) });

// The models of a reply: an array, else its `models`, else its `data`; items that are no model
// are left out.
export function readImageModels(reply: unknown): ImageModel[] {
  const holder = decode(modelHolder, reply);
  return decode(modelList, reply) ?? holder?.models ?? holder?.data ?? [];
}

const REFUSAL_KEYS = ['message', 'error', 'detail'];

// The image addresses of a generation or edit request, read as the view reads them, which waits
// as long as generation may; a refusal rejects with the reply's `message`, `error` or `detail`
// (else the status), a reply without any image with its own text.
export async function requestImageAddresses(path: string, body: object, reading: ImageReading, options: ServiceOptions): Promise<string[]> {
  const sent = { limitMs: TIME_LIMITS.generationMs, acceptJson: true, ...options };
  const reply = await postJson(path, body, sent).catch(refusedAs(REFUSAL_KEYS));
  const addresses = normalizeImages(reply, reading);
  if (addresses.length === 0) throw new Error(NO_IMAGE_RETURNED);
  return addresses;
}
