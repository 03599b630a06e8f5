// The socket's frames applied to a run's state. Pure: the panel decides what an ended run does.
import { isRecord } from '../../lib/json-reply';
import type { SubTask, WorkStatus, WorkTaskState } from './types';

const WORK_STATUSES: readonly string[] = ['pending', 'analyzing', 'executing', 'aggregating', 'done', 'failed'];
const UPDATE_FIELDS = ['status', 'result', 'imageUrl', 'error'] as const;

export type Frame = Record<string, unknown> & { type: string };

export interface FrameOutcome {
  state: WorkTaskState;
  // Set when the frame ends the run.
  end?: 'done' | 'failed';
}

// A text frame holding a JSON object with a text `type`; anything else is ignored.
export function parseFrame(data: unknown): Frame | null {
  if (typeof data !== 'string') return null;
  try {
    const value: unknown = JSON.parse(data);
    return isRecord(value) && typeof value.type === 'string' ? (value as Frame) : null;
  } catch {
    return null;
  }
}

const firstText = (...values: unknown[]): string | undefined =>
  values.find((v): v is string => typeof v === 'string' && v !== '');

export function applyFrame(state: WorkTaskState, frame: Frame): FrameOutcome {
  switch (frame.type) {
    case 'status':
      if (typeof frame.status !== 'string' || !WORK_STATUSES.includes(frame.status)) return { state };
      return { state: { ...state, status: frame.status as WorkStatus } };
    case 'subtasks': {
      const list = Array.isArray(frame.subtasks) ? frame.subtasks.filter(isRecord) : [];
      return { state: { ...state, subtasks: list as unknown as SubTask[], status: 'executing' } };
    }
    case 'subtask_update': {
      const subtasks = state.subtasks.map((sub) => {
        if (sub.id !== frame.subtaskId) return sub;
        const next: SubTask = { ...sub };
        for (const field of UPDATE_FIELDS) {
          const value = frame[field];
          if (value !== undefined && value !== null) (next as unknown as Record<string, unknown>)[field] = value;
        }
        return next;
      });
      return { state: { ...state, subtasks } };
    }
    case 'done':
      return {
        state: { ...state, status: 'done', result: typeof frame.result === 'string' ? frame.result : '' },
        end: 'done',
      };
    case 'error':
      return {
        state: { ...state, status: 'failed', error: firstText(frame.message, frame.error) ?? '任务执行失败' },
        end: 'failed',
      };
    default:
      return { state };
  }
}
