// Getting one chat reply from the web service: a streamed socket attempt, then a plain POST,
// then a fixed text. Every path ends in exactly one outcome.
import type { ChatMessage } from './message';

export const STREAM_TIME_LIMIT_MS = 30000;

export interface HistoryEntry {
  role: 'user' | 'assistant';
  content: string;
}

export interface ReplyRequest {
  message: string;
  model: string;
  history: HistoryEntry[];
}

export interface ReplyOutcome {
  // False when both attempts failed and `text` is the fixed fallback.
  ok: boolean;
  text: string;
}

interface PageLocation {
  protocol: string;
  host: string;
}

export function buildHistory(messages: readonly ChatMessage[]): HistoryEntry[] {
  return messages
    .filter((m): m is ChatMessage & HistoryEntry => (m.role === 'user' || m.role === 'assistant') && m.content !== '')
    .map(({ role, content }) => ({ role, content }));
}

export function chatSocketUrl(location: PageLocation): string {
  return `${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}/api/chat/ws`;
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
      let frame: { type?: unknown; content?: unknown };
      try {
        frame = JSON.parse(String(event.data));
      } catch {
        return;
      }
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

// The reply of the plain request, or null when it fails or is empty.
export async function postReply(request: ReplyRequest): Promise<string | null> {
  try {
    const response = await fetch('/api/chat', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(request),
    });
    if (!response.ok) return null;
    const body = (await response.json()) as { data?: { content?: unknown }; content?: unknown } | null;
    const nested = body?.data?.content;
    const reply = typeof nested === 'string' && nested ? nested : body?.content;
    return typeof reply === 'string' && reply ? reply : null;
  } catch {
    return null;
  }
}

export async function requestReply(
  request: ReplyRequest,
  location: PageLocation,
  onChunk: (textSoFar: string) => void,
): Promise<ReplyOutcome> {
  const streamed = await streamReply(chatSocketUrl(location), request, onChunk);
  if (streamed !== null) return { ok: true, text: streamed };
  const posted = await postReply(request);
  if (posted !== null) return { ok: true, text: posted };
  return { ok: false, text: fallbackText(request.message) };
}
