// The chat's web-service requests: the model list, uploads and the plain reply request. All go to
// the build's service base; the streamed reply's socket lies under the same base.
import { serviceSocketUrl } from '../../lib/addresses';
import { getJson, postForm, postJson, whateverStatus } from '../../lib/service-fetch';
import { TIME_LIMITS } from '../../lib/time-limits';
import { decodeModelList, decodePostedReply, decodeUpload, type ModelInfo, type UploadOutcome } from './wire-records';

export interface ReplyRequest {
  message: string;
  model: string;
  history: { role: 'user' | 'assistant'; content: string }[];
}

export const chatSocketUrl = (): string => serviceSocketUrl('/api/chat/ws');

// The service's list, or an empty one when it is unavailable or says nothing usable.
export async function requestModels(signal?: AbortSignal): Promise<ModelInfo[]> {
  try {
    return decodeModelList(await getJson('/api/models', { signal }));
  } catch {
    return [];
  }
}

// The service's answer to one upload; unavailable when no reply arrives.
export async function requestUpload(file: File): Promise<UploadOutcome> {
  const form = new FormData();
  form.append('file', file);
  let reply;
  try {
    reply = await whateverStatus(postForm('/api/upload', form));
  } catch {
    return { kind: 'unavailable' };
  }
  return decodeUpload(reply.body, reply.refused);
}

// The reply of the plain request, or null when it fails (past the limit among them) or is empty.
export async function requestPostedReply(request: ReplyRequest): Promise<string | null> {
  try {
    return decodePostedReply(await postJson('/api/chat', request, { limitMs: TIME_LIMITS.generationMs }));
  } catch {
    return null;
  }
}
