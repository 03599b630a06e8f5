// The socket's frames, decoded where they arrive and applied to a run's state. Pure: the run's
// steps decide what an ended run does. A field of another type takes its default, so nothing the
// service sends reaches the cards but texts and the known values.
import { decode, lenient, listOf, oneOf, record, text, withDefault, type Decoded, type Decoder } from '../../lib/decode';
import { parseJson } from '../../lib/json-reply';
import type { SubTask, WorkTaskState } from './types';

const WORK_STATUSES = ['pending', 'analyzing', 'executing', 'aggregating', 'done', 'failed'] as const;
const SUB_TASK_STATUSES = ['pending', 'running', 'done', 'failed'] as const;
const SUB_TASK_TYPES = ['code', 'image', 'search', 'file', 'text', 'terminal'] as const;

// A sub-task needs its id, which updates are matched by; a type outside the six is left out
// (the card then shows the code icon and no label).
const subTask: Decoder<SubTask> = record({
  id: text,
  type: lenient(oneOf(SUB_TASK_TYPES)),
  description: withDefault(text, ''),
  model: withDefault(text, ''),
  status: withDefault(oneOf(SUB_TASK_STATUSES), 'pending'),
  result: lenient(text),
  imageUrl: lenient(text),
  error: lenient(text),
});

const FRAMES = {
  status: record({ type: oneOf(['status']), status: lenient(oneOf(WORK_STATUSES)) }),
  // A list that is not one gives none; items that do not decode are left out.
  subtasks: record({ type: oneOf(['subtasks']), subtasks: withDefault(listOf(subTask), []) }),
  subtask_update: record({
    type: oneOf(['subtask_update']),
    subtaskId: text,
    status: lenient(oneOf(SUB_TASK_STATUSES)),
    result: lenient(text),
    imageUrl: lenient(text),
    error: lenient(text),
  }),
  done: record({ type: oneOf(['done']), result: withDefault(text, '') }),
  error: record({ type: oneOf(['error']), message: lenient(text), error: lenient(text) }),
};

export type Frame = { [K in keyof typeof FRAMES]: Decoded<(typeof FRAMES)[K]> }[keyof typeof FRAMES];

const frameType = record({ type: oneOf(Object.keys(FRAMES) as (keyof typeof FRAMES)[]) });

// A text frame holding a JSON object of a known `type`; anything else is ignored.
export function parseFrame(data: unknown): Frame | null {
  if (typeof data !== 'string') return null;
  const value = parseJson(data);
  const tagged = decode(frameType, value);
  if (!tagged) return null;
  const decoder: Decoder<Frame> = FRAMES[tagged.type];
  return decode(decoder, value) ?? null;
}

export interface FrameOutcome {
  state: WorkTaskState;
  // Set when the frame ends the run.
  end?: 'done' | 'failed';
}

const UPDATE_FIELDS = ['status', 'result', 'imageUrl', 'error'] as const;

const sameSubTask = (a: SubTask, b: SubTask) => {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)] as (keyof SubTask)[]);
  return [...keys].every((key) => a[key] === b[key]);
};

const sameSubTasks = (a: readonly SubTask[], b: readonly SubTask[]) => a.length === b.length && a.every((sub, i) => sameSubTask(sub, b[i]));

// A frame that changes nothing gives back the state it was handed, so the run can tell a frame
// that moved it from one sent again (as a service may on each connect).
export function applyFrame(state: WorkTaskState, frame: Frame): FrameOutcome {
  switch (frame.type) {
    case 'status':
      return frame.status && frame.status !== state.status ? { state: { ...state, status: frame.status } } : { state };
    case 'subtasks':
      if (state.status === 'executing' && sameSubTasks(state.subtasks, frame.subtasks)) return { state };
      return { state: { ...state, subtasks: frame.subtasks, status: 'executing' } };
    case 'subtask_update': {
      let moved = false;
      const subtasks = state.subtasks.map((sub) => {
        if (sub.id !== frame.subtaskId) return sub;
        const next: SubTask = { ...sub };
        for (const field of UPDATE_FIELDS) if (frame[field] !== undefined) Object.assign(next, { [field]: frame[field] });
        if (sameSubTask(sub, next)) return sub;
        moved = true;
        return next;
      });
      return moved ? { state: { ...state, subtasks } } : { state };
    }
    case 'done':
      return { state: { ...state, status: 'done', result: frame.result }, end: 'done' };
    case 'error':
      return { state: { ...state, status: 'failed', error: frame.message || frame.error || '任务执行失败' }, end: 'failed' };
  }
}
