// The run request and the reading of its reply.
import { isRecord } from '../../lib/json-reply';
import { serviceSocketUrl, serviceUrl } from '../../lib/service-url';

export interface ServiceRequest {
  url: string;
  init: RequestInit;
}

export function runRequest(task: string, model: string, context: string): ServiceRequest {
  return {
    url: serviceUrl('/api/work/run'),
    init: {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ task: task.trim(), model, context: context.trim() }),
    },
  };
}

export const progressSocketUrl = (taskId: string): string =>
  serviceSocketUrl(`/api/work/ws?taskId=${encodeURIComponent(taskId)}`);

const present = (value: unknown) => value !== undefined && value !== null;

// The first present of data.taskId, taskId, id, task_id; empty or not text counts as none.
export function extractTaskId(reply: unknown): string | null {
  if (!isRecord(reply)) return null;
  const data = isRecord(reply.data) ? reply.data : {};
  const found = [data.taskId, reply.taskId, reply.id, reply.task_id].find(present);
  if (typeof found === 'number') return String(found);
  return typeof found === 'string' && found !== '' ? found : null;
}

// A refused run: the reply's `message`, else its `error`, else the status.
export function runFailureText(status: number, reply: unknown): string {
  if (isRecord(reply)) {
    const text = [reply.message, reply.error].find(present);
    if (text !== undefined) return typeof text === 'string' ? text : JSON.stringify(text);
  }
  return `请求失败 (${status})`;
}
