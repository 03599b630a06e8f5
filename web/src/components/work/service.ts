// The Work view's web-service requests: the run request and the address of its progress socket.
import { serviceSocketUrl } from '../../lib/addresses';
import { refusedAs } from '../../lib/failure-text';
import { isRecord } from '../../lib/json-reply';
import { postJson } from '../../lib/service-fetch';

export const NO_TASK_ID = '未收到任务 ID';
// The keys of a refused run's reply that carry its text, in order.
const REFUSAL_KEYS = ['message', 'error'];

export type RunStart = { ok: true; taskId: string } | { ok: false; error: string };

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

// Posts the trimmed task and context with the model. Resolves with the task id, or a failure when
// the reply names none; rejects with the refusal's text, or the failure's own when no reply
// arrives (the time-out text past the limit) or it is not JSON.
export async function requestRun(task: string, model: string, context: string, signal: AbortSignal): Promise<RunStart> {
  const body = { task: task.trim(), model, context: context.trim() };
  const reply = await postJson('/api/work/run', body, { signal }).catch(refusedAs(REFUSAL_KEYS));
  const taskId = extractTaskId(reply);
  return taskId ? { ok: true, taskId } : { ok: false, error: NO_TASK_ID };
}
