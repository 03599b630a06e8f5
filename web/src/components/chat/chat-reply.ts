// What one chat reply is asked with and ends in when the web service cannot give it: the history
// sent along, the streamed attempt's time limit and the fixed text shown after both attempts failed.
import type { ChatMessage } from './message';
import type { ReplyRequest } from './service';

// From the socket's creation; a stream still running then is abandoned however much has arrived.
export const STREAM_TIME_LIMIT_MS = 30000;

type HistoryEntry = ReplyRequest['history'][number];

export function buildHistory(messages: readonly ChatMessage[]): HistoryEntry[] {
  return messages
    .filter((m): m is ChatMessage & HistoryEntry => (m.role === 'user' || m.role === 'assistant') && m.content !== '')
    .map(({ role, content }) => ({ role, content }));
}

export function fallbackText(content: string): string {
  return `AI 服务暂时不可用。\n\n你的消息："${content}"\n\n请确保后端服务已启动。`;
}
