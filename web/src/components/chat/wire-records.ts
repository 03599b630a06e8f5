// The records the chat receives from the web service, each typed beside its reader and decoded
// where it enters: the model list, an upload's answer, the plain reply and the streamed reply's
// socket frames. A field of another type takes its default; a model without a text id and name is
// left out of the list.
import type { AIModel } from '@pelkin/api';
import { boolean, decode, decodeJson, lenient, listOf, optional, record, text, withDefault, type Decoder } from '../../lib/decode';

// One model of the service's list; the service may mark a model as local, which is not shown.
export interface ModelInfo extends AIModel {
  isLocal?: boolean;
}

const modelInfo: Decoder<ModelInfo> = record({
  id: text,
  name: text,
  description: withDefault(text, ''),
  vision: withDefault(boolean, false),
  reasoning: withDefault(boolean, false),
  brand: withDefault(text, ''),
  isLocal: withDefault(optional(boolean), undefined),
});

const modelListReply = record({
  success: withDefault(boolean, false),
  data: withDefault(listOf(modelInfo), []),
});

// The list of a reply that says `success`, else none.
export function decodeModelList(body: unknown): ModelInfo[] {
  const reply = decode(modelListReply, body);
  return reply?.success ? reply.data : [];
}

const uploadReply = record({
  success: lenient(boolean),
  data: withDefault(record({ url: lenient(text), originalName: lenient(text), category: lenient(text) }), {}),
});

export type UploadOutcome =
  | { kind: 'stored'; url: string; name: string | undefined; category: string | undefined }
  | { kind: 'refused' }
  | { kind: 'unavailable' };

// An upload's answer: stored with its address, refused (`success` false, whatever the status),
// or unavailable (a refused status otherwise, or a body that cannot be used).
export function decodeUpload(body: unknown, refusedStatus: boolean): UploadOutcome {
  const reply = decode(uploadReply, body);
  if (!reply) return { kind: 'unavailable' };
  if (reply.success === false) return { kind: 'refused' };
  const { url, originalName, category } = reply.data;
  if (refusedStatus || reply.success !== true || !url) return { kind: 'unavailable' };
  return { kind: 'stored', url, name: originalName, category };
}

const postedReply = record({ content: lenient(text), data: lenient(record({ content: lenient(text) })) });

// The plain request's reply text: `data.content`, else `content`; null when neither holds a text.
export function decodePostedReply(body: unknown): string | null {
  const reply = decode(postedReply, body);
  return reply?.data?.content || reply?.content || null;
}

export interface ReplyFrame {
  type: string;
  content: string;
}

const replyFrame: Decoder<ReplyFrame> = record({ type: withDefault(text, ''), content: withDefault(text, '') });

// One frame of the reply socket, or undefined when it is no JSON record.
export function decodeReplyFrame(data: unknown): ReplyFrame | undefined {
  return typeof data === 'string' ? decodeJson(replyFrame, data) : undefined;
}
