import { describe, expect, it } from 'vitest';
import { answerFetch } from '../../lib/fetch-stub.test-support';
import { extractTaskId, NO_TASK_ID, requestRun } from './service';


const run = () => requestRun('  do it \n', 'qwen', ' ctx ', new AbortController().signal);

describe('run request', () => {
  it('posts the trimmed task and context with the model', async () => {
    const seen = answerFetch(200, '{"taskId":"t"}');
    await expect(run()).resolves.toEqual({ ok: true, taskId: 't' });
    expect(seen[0].url.endsWith('/api/work/run')).toBe(true);
    expect(seen[0].init.method).toBe('POST');
    expect(seen[0].init.headers).toMatchObject({ 'Content-Type': 'application/json' });
    expect(JSON.parse(String(seen[0].init.body))).toEqual({ task: 'do it', model: 'qwen', context: 'ctx' });
  });

  it.each([
    ['data.taskId before a top-level id', { data: { taskId: 'inner' }, id: 'outer' }, 'inner'],
    ['top-level taskId', { taskId: 'a', id: 'b' }, 'a'],
    ['id', { id: 'b', task_id: 'c' }, 'b'],
    ['task_id', { task_id: 'c' }, 'c'],
    ['null data.taskId falls through', { data: { taskId: null }, taskId: 'a' }, 'a'],
    ['a numeric id', { id: 7 }, '7'],
    ['empty id', { taskId: '' }, null],
    ['no id at all', { ok: true }, null],
    ['not an object', ['x'], null],
  ])('task id: %s', (_name, reply, expected) => {
    expect(extractTaskId(reply)).toBe(expected);
  });

  it.each([
    [503, '{"message":"quota","error":"e"}', 'quota'],
    [503, '{"error":"e"}', 'e'],
    [503, '{"message":null,"error":"e"}', 'e'],
    [503, '{}', '请求失败 (503)'],
    [503, '<html>', '请求失败 (503)'],
  ])('a %i reply %s is refused with %j', async (status, body, error) => {
    answerFetch(status, body);
    await expect(run()).rejects.toThrow(new Error(error));
  });

  it.each([
    ['a success that is not JSON fails with the decoder\'s text', 200, 'not json', SyntaxError],
    ['a success without a task id', 200, '{"ok":true}', NO_TASK_ID],
  ])('%s', async (_name, status, body, outcome) => {
    answerFetch(status, body);
    if (typeof outcome === 'string') await expect(run()).resolves.toEqual({ ok: false, error: outcome });
    else await expect(run()).rejects.toBeInstanceOf(outcome);
  });
});
