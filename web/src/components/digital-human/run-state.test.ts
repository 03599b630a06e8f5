import { describe, expect, it } from 'vitest';
import { pipelineOutcome } from './replies';
import { IDLE_RUN, runStep, type RunAction, type RunState } from './run-state';

const at = '12:00:00';
const steps = (actions: RunAction[], from: RunState = IDLE_RUN) => actions.reduce(runStep, from);
const done = (status: string, result: unknown, error: unknown): RunAction => ({
  type: 'pipeline-done',
  at,
  outcome: pipelineOutcome(status, result, error, '720p'),
});
const submittedRun: RunAction[] = [{ type: 'begin', cloud: true }, { type: 'generating' }, { type: 'submitted', at, taskId: 'task-1' }];

describe('run state', () => {
  it.each([
    ['completed', done('completed', { video_path: '/v.mp4', optimized_script: '新文案' }, null), '✓ 云端管线执行完成', ''],
    ['error', done('failed', null, '任务已取消'), '✗ 管线失败: 任务已取消', '任务已取消'],
    ['error', done('completed', null, null), '✗ 管线失败: 管线执行失败', '管线执行失败'],
  ])('after a cancel the status is idle, and the task’s later end still sets %s with its log line', (status, end, line, error) => {
    const cancelled = steps([...submittedRun, { type: 'cancelled', at }]);
    expect(cancelled.status).toBe('idle');
    expect(cancelled.logs.at(-1)).toBe(`[${at}] 管线任务已取消`);

    const ended = runStep(cancelled, end);
    expect(ended.status).toBe(status);
    expect(ended.logs.at(-1)).toBe(`[${at}] ${line}`);
    expect(ended.errorText).toBe(error);
    if (status === 'completed') {
      expect(ended.result).toMatchObject({ videoPath: '/v.mp4', resolution: '720p' });
      expect(ended.optimizedScript).toBe('新文案');
    }
  });

  it('the submission replaces stages that early events added by the five pending ones; later events move them', () => {
    const early = steps([{ type: 'begin', cloud: true }, { type: 'stage', at, stage: 'tts_synthesis', percent: 30, message: '合成中' }]);
    expect(early.stages).toEqual([{ stage: 'tts_synthesis', progress: 30, message: '合成中', status: 'running' }]);
    const submitted = runStep(early, { type: 'submitted', at, taskId: 'task-1' });
    expect(submitted.stages.map((s) => s.status)).toEqual(['pending', 'pending', 'pending', 'pending', 'pending']);
    const moved = runStep(submitted, { type: 'stage', at, stage: 'script_optimization', percent: 100, message: '完成' });
    expect(moved.stages[0]).toMatchObject({ stage: 'script_optimization', status: 'completed' });
    expect(moved).toMatchObject({ progress: 100, progressMessage: '完成', taskId: 'task-1' });
    expect(moved.logs.slice(-2)).toEqual([`[${at}] 管线任务已创建: task-1`, `[${at}] [script_optimization] 完成`]);
  });

  it('a new run clears the last one’s output; only a cloud run also forgets its stages, script and task', () => {
    const ended = steps([...submittedRun, done('completed', { optimized_script: '新文案' }, null), { type: 'notice', error: '配置失败: x' }]);
    const local = runStep(ended, { type: 'begin', cloud: false });
    expect(local).toMatchObject({ status: 'preparing', result: null, errorText: '', logs: [], taskId: 'task-1', optimizedScript: '新文案' });
    expect(local.stages).toHaveLength(5);
    expect(runStep(ended, { type: 'begin', cloud: true })).toMatchObject({ stages: [], taskId: '', optimizedScript: '' });
    expect(runStep(ended, { type: 'reset' })).toEqual(IDLE_RUN);
  });

  it('a progress report without a percent or message keeps the shown one; a notice leaves the status', () => {
    const shown = steps([{ type: 'begin', cloud: false }, { type: 'progress', percent: 46, message: '生成中' }]);
    expect(runStep(shown, { type: 'progress', percent: null, message: '' })).toMatchObject({ progress: 46, progressMessage: '生成中' });
    expect(runStep(shown, { type: 'progress', percent: 50, message: '' })).toMatchObject({ progress: 50, progressMessage: '生成中' });
    expect(runStep(shown, { type: 'notice', error: '取消失败: x' })).toMatchObject({ status: 'preparing', errorText: '取消失败: x' });
  });
});
