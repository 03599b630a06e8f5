// A Work run as pure steps: each event gives the next run and names the one effect the hook then
// carries out (send the request, open the socket, wait to retry, close).
import { applyFrame, parseFrame } from './frames';
import type { ConnStatus, WorkTaskState } from './types';

export const MAX_RETRIES = 5;
export const MAX_RETRIES_TEXT = '实时连接断开，已达到最大重试次数。';

export interface Run {
  running: boolean;
  conn: ConnStatus;
  // Reconnects since a socket last carried a frame. An open alone does not count: a service that
  // accepts the socket and drops it at once would otherwise be retried for ever.
  attempts: number;
  taskId: string;
  state: WorkTaskState | null;
}

export const IDLE_RUN: Run = { running: false, conn: 'idle', attempts: 0, taskId: '', state: null };

export interface RunRequest {
  task: string;
  model: string;
  context: string;
}

export type RunEvent =
  | { type: 'start'; request: RunRequest }
  | { type: 'accepted'; taskId: string }
  | { type: 'refused'; error: string }
  | { type: 'opened' }
  | { type: 'frame'; data: unknown }
  | { type: 'closed' }
  // The wait before a reconnect is over.
  | { type: 'waited' }
  | { type: 'reset' };

export type RunEffect =
  | { type: 'request'; request: RunRequest }
  | { type: 'open'; taskId: string }
  | { type: 'retry'; delay: number }
  // Drops the socket and any waiting retry; a finished run also hands on its result.
  | { type: 'close'; result?: string };

export interface RunStep {
  run: Run;
  effect?: RunEffect;
}

// The wait before the next reconnect after `attempts` of them, or null once they are used up.
export function reconnectDelay(attempts: number): number | null {
  if (attempts >= MAX_RETRIES) return null;
  return Math.min(1000 * 2 ** attempts, 16000);
}

const ended = (run: Run, state: WorkTaskState | null): Run => ({ ...run, running: false, conn: 'closed', state });

const failed = (run: Run, error: string): RunStep => ({
  run: ended(run, run.state && { ...run.state, status: 'failed', error }),
  effect: { type: 'close' },
});

export function runStep(run: Run, event: RunEvent): RunStep {
  switch (event.type) {
    case 'start': {
      const task = event.request.task.trim();
      if (!task || run.running) return { run };
      return {
        run: { running: true, conn: 'connecting', attempts: 0, taskId: '', state: { id: '', task, status: 'pending', subtasks: [] } },
        effect: { type: 'request', request: { ...event.request, task } },
      };
    }
    case 'accepted': {
      if (!run.running) return { run };
      const { taskId } = event;
      const state = run.state && { ...run.state, id: taskId, status: 'analyzing' as const };
      return { run: { ...run, taskId, state, conn: 'connecting' }, effect: { type: 'open', taskId } };
    }
    case 'refused':
      return run.running ? failed(run, event.error) : { run };
    case 'opened':
      return { run: { ...run, conn: 'open' } };
    case 'frame': {
      if (!run.state) return { run };
      // Whatever it carries, a socket that speaks is up: a long run whose socket drops now and then
      // goes on.
      const heard = run.attempts === 0 ? run : { ...run, attempts: 0 };
      const frame = parseFrame(event.data);
      if (!frame) return { run: heard };
      const { state, end } = applyFrame(run.state, frame);
      if (!end) return { run: state === run.state ? heard : { ...heard, state } };
      return { run: ended(run, state), effect: { type: 'close', result: end === 'done' ? (state.result ?? '') : undefined } };
    }
    case 'closed': {
      if (!run.running) return { run: { ...run, conn: 'closed' } };
      const delay = reconnectDelay(run.attempts);
      if (delay === null) return failed(run, MAX_RETRIES_TEXT);
      return { run: { ...run, conn: 'reconnecting', attempts: run.attempts + 1 }, effect: { type: 'retry', delay } };
    }
    case 'waited':
      return run.running ? { run: { ...run, conn: 'connecting' }, effect: { type: 'open', taskId: run.taskId } } : { run };
    case 'reset':
      return { run: IDLE_RUN, effect: { type: 'close' } };
  }
}
