// The records the chat receives from the web service, decoded where they enter: the model list
// and the streamed reply's socket frames. A field of another type takes its default; a model
// without a text id and name is left out of the list.
import { boolean, decode, decodeJson, listOf, optional, record, text, withDefault, type Decoder } from '../../lib/decode';
import type { ModelInfo } from './service';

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

export interface ReplyFrame {
  type: string;
  content: string;
}

const replyFrame: Decoder<ReplyFrame> = record({ type: withDefault(text, ''), content: withDefault(text, '') });

// One frame of the reply socket, or undefined when it is no JSON record.
export function decodeReplyFrame(data: unknown): ReplyFrame | undefined {
  return typeof data === 'string' ? decodeJson(replyFrame, data) : undefined;
}
