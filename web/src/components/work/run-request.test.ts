import { describe, expect, it } from 'vitest';
import { extractTaskId, runFailureText, runRequest } from './run-request';

describe('run request', () => {
  it('posts the trimmed task and context with the model', () => {
    const { url, init } = runRequest('  do it \n', 'qwen', ' ctx ');
    expect(url.endsWith('/api/work/run')).toBe(true);
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(String(init.body))).toEqual({ task: 'do it', model: 'qwen', context: 'ctx' });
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
    [{ message: 'quota', error: 'e' }, 'quota'],
    [{ error: 'e' }, 'e'],
    [{ message: null, error: 'e' }, 'e'],
    [{}, '请求失败 (503)'],
    [undefined, '请求失败 (503)'],
  ])('failure text of %j', (reply, text) => {
    expect(runFailureText(503, reply)).toBe(text);
  });
});
