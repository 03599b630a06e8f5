// Getting one chat reply from the web service: a streamed socket attempt, then a plain POST,
// then a fixed text. Every path ends in exactly one outcome.
import { parseJson } from '../../lib/json-reply';
import type { ChatMessage } from './message';
import { chatSocketUrl, requestPostedReply, type ReplyRequest } from './service';

export const STREAM_TIME_LIMIT_MS = 30000;

type HistoryEntry = ReplyRequest['history'][number];

export interface ReplyOutcome {
  // False when both attempts failed and `text` is the fixed fallback.
  ok: boolean;
  text: string;
}

export function buildHistory(messages: readonly ChatMessage[]): HistoryEntry[] {
  return messages
    .filter((m): m is ChatMessage & HistoryEntry => (m.role === 'user' || m.role === 'assistant') && m.content !== '')
    .map(({ role, content }) => ({ role, content }));
}

export function fallbackText(content: string): string {
  return `AI 服务暂时不可用。\n\n你的消息："${content}"\n\n请确保后端服务已启动。`;
}

// The streamed reply, or null when the attempt failed. A close after some text counts as that
// text; a stream still running at the time limit is abandoned whatever has arrived.
export function streamReply(url: string, request: ReplyRequest, onChunk: (textSoFar: string) => void): Promise<string | null> {
  return new Promise((resolve) => {
    let socket: WebSocket;
    try {
      socket = new WebSocket(url);
    } catch {
      resolve(null);
      return;
    }
    let text = '';
    let settled = false;
    const finish = (result: string | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null;
      socket.close();
      resolve(result);
    };
    const timer = setTimeout(() => finish(null), STREAM_TIME_LIMIT_MS);
    socket.onopen = () => socket.send(JSON.stringify(request));
    socket.onmessage = (event: MessageEvent) => {
      const frame = parseJson(String(event.data)) as { type?: unknown; content?: unknown } | null | undefined;
      if (frame === null || typeof frame !== 'object') return;
      const content = typeof frame.content === 'string' ? frame.content : '';
      if (frame.type === 'chunk' && content) {
        text += content;
        onChunk(text);
      } else if (frame.type === 'done') {
        finish(content || text);
      } else if (frame.type === 'error') {
        finish(null);
      }
    };
    socket.onerror = () => finish(null);
    socket.onclose = () => finish(text ? text : null);
  });
}

export async function requestReply(request: ReplyRequest, onChunk: (textSoFar: string) => void): Promise<ReplyOutcome> {
  const streamed = await streamReply(chatSocketUrl(), request, onChunk);
  if (streamed !== null) return { ok: true, text: streamed };
  const posted = await requestPostedReply(request);
  if (posted !== null) return { ok: true, text: posted };
  return { ok: false, text: fallbackText(request.message) };
}
