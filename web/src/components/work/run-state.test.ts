import { describe, expect, it } from 'vitest';
import { IDLE_RUN, MAX_RETRIES_TEXT, reconnectDelay, runStep, type Run, type RunEvent } from './run-state';
import type { WorkTaskState } from './types';

const task = (status: WorkTaskState['status'], more: Partial<WorkTaskState> = {}): WorkTaskState => ({
  id: 't',
  task: 'go',
  status,
  subtasks: [],
  ...more,
});

// The run as it stands at each point a step can meet it.
const RUNS = {
  idle: IDLE_RUN,
  requesting: { running: true, conn: 'connecting', attempts: 0, taskId: '', state: task('pending', { id: '' }) },
  open: { running: true, conn: 'open', attempts: 0, taskId: 't', state: task('analyzing') },
  waiting: { running: true, conn: 'reconnecting', attempts: 2, taskId: 't', state: task('executing') },
  ended: { running: false, conn: 'closed', attempts: 0, taskId: 't', state: task('done', { result: 'r' }) },
} satisfies Record<string, Run>;

const REQUEST = { task: '  go  ', model: 'm', context: ' c ' };
const frame = (value: object): RunEvent => ({ type: 'frame', data: JSON.stringify(value) });
const failedRun = (from: Run, error: string): Run => ({
  ...from,
  running: false,
  conn: 'closed',
  state: from.state && { ...from.state, status: 'failed', error },
});

describe('run steps', () => {
  it.each<[string, keyof typeof RUNS, RunEvent, Partial<Run>, unknown]>([
    ['start begins a pending run and sends the trimmed task', 'idle', { type: 'start', request: REQUEST },
      RUNS.requesting, { type: 'request', request: { ...REQUEST, task: 'go' } }],
    ['start after an ended run begins afresh', 'ended', { type: 'start', request: REQUEST },
      RUNS.requesting, { type: 'request', request: { ...REQUEST, task: 'go' } }],
    ['start with a blank task does nothing', 'idle', { type: 'start', request: { ...REQUEST, task: '  ' } }, {}, undefined],
    ['start during a run does nothing', 'open', { type: 'start', request: REQUEST }, {}, undefined],
    ['accepted analyses and opens the socket', 'requesting', { type: 'accepted', taskId: 'x 1' },
      { taskId: 'x 1', state: task('analyzing', { id: 'x 1' }) }, { type: 'open', taskId: 'x 1' }],
    ['accepted after the run ended does nothing', 'ended', { type: 'accepted', taskId: 'x' }, {}, undefined],
    ['refused fails the run with its text', 'requesting', { type: 'refused', error: '配额不足' },
      failedRun(RUNS.requesting, '配额不足'), { type: 'close' }],
    ['refused after the run ended does nothing', 'idle', { type: 'refused', error: 'e' }, {}, undefined],
    ['opened shows the socket open and keeps the reconnect count', 'waiting', { type: 'opened' }, { conn: 'open' }, undefined],
    ['a frame restarts the reconnect count', 'waiting', frame({ type: 'status', status: 'aggregating' }),
      { attempts: 0, state: task('aggregating') }, undefined],
    ['a frame that repeats the status restarts the count too', 'waiting', frame({ type: 'status', status: 'executing' }),
      { attempts: 0 }, undefined],
    ['a frame of no known type restarts the count and changes nothing else', 'waiting', frame({ type: 'ping' }), { attempts: 0 }, undefined],
    ['a frame that is not JSON restarts the count', 'waiting', { type: 'frame', data: 'not json' }, { attempts: 0 }, undefined],
    ['a status frame moves the phase', 'open', frame({ type: 'status', status: 'aggregating' }),
      { state: task('aggregating') }, undefined],
    ['a done frame ends the run and hands on its result', 'open', frame({ type: 'done', result: '# R' }),
      { running: false, conn: 'closed', state: task('done', { result: '# R' }) }, { type: 'close', result: '# R' }],
    ['an error frame ends the run without a result', 'open', frame({ type: 'error', message: 'm' }),
      failedRun(RUNS.open, 'm'), { type: 'close' }],
    ['a frame that is not JSON is ignored', 'open', { type: 'frame', data: 'not json' }, {}, undefined],
    ['a frame without a run is ignored', 'idle', frame({ type: 'done' }), {}, undefined],
    ['closed during a run waits to retry', 'open', { type: 'closed' }, { conn: 'reconnecting', attempts: 1 },
      { type: 'retry', delay: 1000 }],
    ['closed after the run only shows it', 'idle', { type: 'closed' }, { conn: 'closed' }, undefined],
    ['waited opens the socket again', 'waiting', { type: 'waited' }, { conn: 'connecting' }, { type: 'open', taskId: 't' }],
    ['waited after the run ended does nothing', 'ended', { type: 'waited' }, {}, undefined],
    ['reset forgets the run and closes', 'ended', { type: 'reset' }, IDLE_RUN, { type: 'close' }],
  ])('%s', (_name, from, event, changes, effect) => {
    const step = runStep(RUNS[from], event);
    expect(step.run).toEqual({ ...RUNS[from], ...changes });
    expect(step.effect).toEqual(effect);
  });

  // Each close is followed by the wait's end and an open, as when the socket opens and drops;
  // `between(n)` gives the frames the n-th socket carries before it drops.
  function dropAfterOpen(from: Run, times: number, between: (n: number) => RunEvent[] = () => []) {
    let run = from;
    const effects = [];
    for (let n = 0; n < times; n++) {
      const step = runStep(run, { type: 'closed' });
      effects.push(step.effect);
      run = step.run;
      if (!run.running) break;
      run = runStep(runStep(run, { type: 'waited' }).run, { type: 'opened' }).run;
      for (const event of between(n)) run = runStep(run, event).run;
    }
    return { run, effects };
  }
  const BACK_OFF = [1000, 2000, 4000, 8000, 16000].map((delay) => ({ type: 'retry', delay }));
  const GIVEN_UP = { running: false, conn: 'closed', state: { status: 'failed', error: MAX_RETRIES_TEXT } };
  const executing: Run = { ...RUNS.open, state: task('executing', { subtasks: [{ id: 'a', description: 'd', model: 'm', status: 'running' }] }) };

  it('a socket that opens and drops at once is retried after 1, 2, 4, 8, 16 s, then the run fails', () => {
    const { run, effects } = dropAfterOpen(RUNS.open, 6);
    expect(effects).toEqual([...BACK_OFF, { type: 'close' }]);
    expect(run).toMatchObject(GIVEN_UP);
    expect([0, 1, 2, 3, 4, 5, 6].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 16000, null, null]);
  });

  it.each<[string, (n: number) => RunEvent[]]>([
    ['progress', (n) => [frame({ type: 'subtask_update', subtaskId: 'a', result: `part ${n}` })]],
    ['the status it already sent', () => [frame({ type: 'status', status: 'executing' })]],
    ['the list the run holds', () => [frame({ type: 'subtasks', subtasks: executing.state?.subtasks })]],
  ])('a socket that carries %s before it drops starts the back-off again each time', (_name, between) => {
    const { run, effects } = dropAfterOpen(executing, 8, between);
    expect(effects).toEqual(Array(8).fill(BACK_OFF[0]));
    expect(run).toMatchObject({ running: true, attempts: 0, state: { status: 'executing' } });
  });
});
