import { describe, expect, it } from 'vitest';
import { applyFrame, parseFrame, type Frame } from './frames';
import { completion, phaseState } from './progress';
import type { WorkTaskState } from './types';

const START: WorkTaskState = { id: 't1', task: 'task', status: 'analyzing', subtasks: [] };
const sub = (id: string) => ({ id, type: 'text', description: `d${id}`, model: 'm', status: 'pending' });

// Applies frames in order, recording the progress line after each.
function run(frames: Frame[]) {
  let state = START;
  const seen: { status: string; progress: string; end?: string }[] = [];
  for (const frame of frames) {
    const outcome = applyFrame(state, frame);
    state = outcome.state;
    const { completed, total, percent } = completion(state.subtasks);
    seen.push({ status: state.status, progress: `${completed}/${total} ${percent}%`, end: outcome.end });
  }
  return { state, seen };
}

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
    const listed = applyFrame(START, { type: 'subtasks', subtasks: [{ ...sub('a'), result: 'kept' }] }).state;
    const statusOnly = applyFrame(listed, { type: 'subtask_update', subtaskId: 'a', status: 'running' }).state;
    expect(statusOnly.subtasks[0]).toMatchObject({ status: 'running', result: 'kept' });
    const nulls = applyFrame(statusOnly, { type: 'subtask_update', subtaskId: 'a', status: null, result: null }).state;
    expect(nulls.subtasks).toEqual(statusOnly.subtasks);
    const unmatched = applyFrame(statusOnly, { type: 'subtask_update', subtaskId: 'zz', status: 'done' }).state;
    expect(unmatched.subtasks).toEqual(statusOnly.subtasks);
  });

  it.each([
    [{ type: 'error', message: 'm', error: 'e' }, 'm'],
    [{ type: 'error', error: 'e' }, 'e'],
    [{ type: 'error' }, '任务执行失败'],
  ])('an error frame %j fails the run with %s', (frame, text) => {
    expect(applyFrame(START, frame)).toEqual({ state: { ...START, status: 'failed', error: text }, end: 'failed' });
  });

  it.each([
    ['a done frame without result', { type: 'done' }, { ...START, status: 'done', result: '' }],
    ['a subtasks value that is not a list', { type: 'subtasks', subtasks: 'x' }, { ...START, status: 'executing' }],
    ['an unknown frame type', { type: 'ping' }, START],
    ['an unknown status value', { type: 'status', status: 'bogus' }, START],
  ])('%s', (_name, frame, expected) => {
    expect(applyFrame(START, frame as Frame).state).toEqual(expected);
  });

  it.each([
    ['{"type":"done"}', { type: 'done' }],
    ['not json', null],
    ['[1,2]', null],
    ['{"status":"x"}', null],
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
