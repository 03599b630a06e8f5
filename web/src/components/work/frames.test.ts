import { describe, expect, it } from 'vitest';
import { applyFrame, parseFrame } from './frames';
import { completion, phaseState } from './progress';
import type { WorkTaskState } from './types';

const START: WorkTaskState = { id: 't1', task: 'task', status: 'analyzing', subtasks: [] };
const sub = (id: string, more: object = {}) => ({ id, type: 'text', description: `d${id}`, model: 'm', status: 'pending', ...more });

// Frames as the socket carries them: JSON text, decoded, then applied.
function apply(state: WorkTaskState, value: object) {
  const frame = parseFrame(JSON.stringify(value));
  return frame ? applyFrame(state, frame) : { state };
}

// Applies frames in order, recording the progress line after each.
function run(frames: object[]) {
  let state = START;
  const seen: { status: string; progress: string; end?: string }[] = [];
  for (const frame of frames) {
    const outcome = apply(state, frame);
    state = outcome.state;
    const { completed, total, percent } = completion(state.subtasks);
    seen.push({ status: state.status, progress: `${completed}/${total} ${percent}%`, end: 'end' in outcome ? outcome.end : undefined });
  }
  return { state, seen };
}

const listed = (...subtasks: unknown[]) => apply(START, { type: 'subtasks', subtasks }).state;

describe('frame reducer', () => {
  it('follows a whole run through its phases to the result', () => {
    const { state, seen } = run([
      { type: 'status', status: 'analyzing' },
      { type: 'subtasks', subtasks: [sub('a'), sub('b'), sub('c')] },
      { type: 'subtask_update', subtaskId: 'a', status: 'done', result: 'ra' },
      { type: 'subtask_update', subtaskId: 'b', status: 'failed', error: 'eb' },
      { type: 'subtask_update', subtaskId: 'c', status: 'done' },
      { type: 'status', status: 'aggregating' },
      { type: 'done', result: '# R' },
    ]);
    expect(seen).toEqual([
      { status: 'analyzing', progress: '0/0 0%', end: undefined },
      { status: 'executing', progress: '0/3 0%', end: undefined },
      { status: 'executing', progress: '1/3 33%', end: undefined },
      { status: 'executing', progress: '2/3 67%', end: undefined },
      { status: 'executing', progress: '3/3 100%', end: undefined },
      { status: 'aggregating', progress: '3/3 100%', end: undefined },
      { status: 'done', progress: '3/3 100%', end: 'done' },
    ]);
    expect(state.result).toBe('# R');
    expect(state.subtasks.map((s) => [s.status, s.result, s.error])).toEqual([
      ['done', 'ra', undefined],
      ['failed', undefined, 'eb'],
      ['done', undefined, undefined],
    ]);
  });

  it('updates replace only the fields they carry', () => {
    const before = listed(sub('a', { result: 'kept' }));
    const statusOnly = apply(before, { type: 'subtask_update', subtaskId: 'a', status: 'running' }).state;
    expect(statusOnly.subtasks[0]).toMatchObject({ status: 'running', result: 'kept' });
    const nulls = apply(statusOnly, { type: 'subtask_update', subtaskId: 'a', status: null, result: null }).state;
    expect(nulls.subtasks).toEqual(statusOnly.subtasks);
    const unmatched = apply(statusOnly, { type: 'subtask_update', subtaskId: 'zz', status: 'done' }).state;
    expect(unmatched.subtasks).toEqual(statusOnly.subtasks);
  });

  it.each([
    [{ type: 'error', message: 'm', error: 'e' }, 'm'],
    [{ type: 'error', error: 'e' }, 'e'],
    [{ type: 'error', message: { code: 1 }, error: 'e' }, 'e'],
    [{ type: 'error' }, '任务执行失败'],
  ])('an error frame %j fails the run with %s', (frame, text) => {
    expect(apply(START, frame)).toEqual({ state: { ...START, status: 'failed', error: text }, end: 'failed' });
  });

  it.each([
    ['a done frame without result', { type: 'done' }, { ...START, status: 'done', result: '' }],
    ['a done frame whose result is an object', { type: 'done', result: { text: 'x' } }, { ...START, status: 'done', result: '' }],
    ['a subtasks value that is not a list', { type: 'subtasks', subtasks: 'x' }, { ...START, status: 'executing' }],
    ['an unknown frame type', { type: 'ping' }, START],
    ['a type named like a prototype member', { type: 'constructor' }, START],
    ['an unknown status value', { type: 'status', status: 'bogus' }, START],
  ])('%s', (_name, frame, expected) => {
    expect(apply(START, frame).state).toEqual(expected);
  });

  // What the cards are given: texts and known values only, whatever the service sent.
  it.each([
    ['an object description', { description: { zh: '检索' } }, { description: '' }],
    ['a numeric model', { model: 7 }, { model: '' }],
    ['a type outside the six, "constructor" among them', { type: 'constructor' }, { type: undefined }],
    ['an unknown status', { status: 'queued' }, { status: 'pending' }],
    ['an object result and a list as image', { status: 'done', result: { rows: [] }, imageUrl: ['x'] }, { result: undefined, imageUrl: undefined }],
  ])('a listed sub-task with %s takes the defaults', (_name, fields, defaults) => {
    const [decoded] = listed(sub('a', fields)).subtasks;
    expect(decoded).toEqual({ ...sub('a', fields), ...defaults });
    for (const value of Object.values(decoded)) expect(typeof value).toBe('string');
  });

  it('a listed sub-task without a text id is left out, the others stay', () => {
    expect(listed(sub('a'), { ...sub('b'), id: 2 }, null, sub('c')).subtasks.map((s) => s.id)).toEqual(['a', 'c']);
  });

  it.each([
    ['an object result', { result: { rows: [] } }],
    ['a numeric error', { error: 500 }],
    ['an unknown status', { status: 'queued' }],
  ])('an update with %s leaves the sub-task as it was', (_name, fields) => {
    const before = listed(sub('a', { status: 'running' }));
    expect(apply(before, { type: 'subtask_update', subtaskId: 'a', ...fields }).state).toBe(before);
  });

  // The run counts only a frame that moved it: one that changes nothing gives back the same state.
  it.each([
    ['the status the run has changes nothing', { type: 'status', status: 'executing' }, false],
    ['another status moves the run', { type: 'status', status: 'aggregating' }, true],
    ['the list the run has changes nothing', { type: 'subtasks', subtasks: [sub('a', { status: 'running', result: 'r' })] }, false],
    ['the list with one field changed moves the run', { type: 'subtasks', subtasks: [sub('a', { status: 'running', result: 'r2' })] }, true],
    ['an update to what the sub-task holds changes nothing', { type: 'subtask_update', subtaskId: 'a', status: 'running', result: 'r' }, false],
    ['an update with a new result moves the run', { type: 'subtask_update', subtaskId: 'a', result: 'r2' }, true],
    ['an update of no listed sub-task changes nothing', { type: 'subtask_update', subtaskId: 'zz', status: 'done' }, false],
  ])('%s', (_name, frame, moves) => {
    const before = listed(sub('a', { status: 'running', result: 'r' }));
    expect(apply(before, frame).state !== before).toBe(moves);
  });

  it.each([
    ['{"type":"done"}', { type: 'done', result: '' }],
    ['not json', null],
    ['[1,2]', null],
    ['{"status":"x"}', null],
    ['{"type":"subtask_update","subtaskId":3}', null],
  ])('parses the text frame %s', (data, expected) => {
    expect(parseFrame(data)).toEqual(expected);
  });

  it('ignores frames that are not text', () => {
    expect(parseFrame(new ArrayBuffer(2))).toBeNull();
  });
});

describe('display values', () => {
  it.each([
    ['pending', ['idle', 'idle', 'idle']],
    ['analyzing', ['active', 'idle', 'idle']],
    ['executing', ['complete', 'active', 'idle']],
    ['aggregating', ['complete', 'complete', 'active']],
    ['done', ['complete', 'complete', 'complete']],
    ['failed', ['idle', 'idle', 'idle']],
  ] as const)('phases of %s', (status, marks) => {
    expect(phaseState(status)).toEqual(marks);
  });
});
