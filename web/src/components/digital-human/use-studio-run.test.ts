import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeShell, type FakeShell } from '../../lib/shell/fake-shell.test-support';
import { DEFAULT_MODELS, PRESET_AVATARS } from './catalogue';
import { demoEngine } from './demo-engine';
import { DESKTOP_LINK } from './engine-link';
import type { PipelineRun } from './run-state';
import type { RunBackends } from './studio-ports';
import { useStudioRun } from './use-studio-run';

const speech = { avatarPath: '', audioSource: 'tts' as const, text: '你好', voice: 'v', audioPath: '' };
const known = { desktop: true, engineRunning: true };
const cloudRun: PipelineRun = {
  avatar: PRESET_AVATARS[0],
  speech,
  provider: undefined,
  providerKey: '',
  choice: { providerId: 'aliyun_wan', modelName: 'emo', resolution: '720p', optimize: false, scriptStyle: 'natural', llmApiKey: '' },
  ...known,
};
const backends: RunBackends = { launchEngine: async () => undefined, loadProviders: async () => null, configure: async () => undefined };
const localRun = { avatar: PRESET_AVATARS[0], card: { ...DEFAULT_MODELS[0], installed: true }, speech, ...known };

afterEach(() => {
  cleanup();
  delete window.__PELKIN_SHELL__;
});

// Bounded, with room for a slow machine.
const until = (check: () => void) => waitFor(check, { timeout: 5000 });

async function studioRun(shell: FakeShell) {
  const hook = renderHook(() => useStudioRun(DESKTOP_LINK));
  await until(() => expect(shell.calls.some(([c, a]) => c === 'plugin:event|listen' && a.event === 'dh-pipeline-error')).toBe(true));
  return hook;
}

describe('the studio run against the engine', () => {
  it('after a cancel the task’s progress, end and deadline leave a local run alone', async () => {
    const generated = deferred();
    const shell = installFakeShell({
      dh_pipeline_run: () => ({ task_id: 'task-1', status: 'queued', message: '' }),
      dh_pipeline_cancel: () => ({ success: true }),
      dh_generate: () => generated.promise,
    });
    const { result } = await studioRun(shell);
    act(() => result.current.runPipeline(cloudRun, backends));
    await until(() => expect(result.current.state.job).toEqual({ kind: 'following', taskId: 'task-1', resolution: '720p' }));
    act(() => result.current.cancel());
    await until(() => expect(result.current.state.status).toBe('idle'));
    expect(shell.named('dh_pipeline_cancel')).toEqual([{ taskId: 'task-1' }]);

    act(() => result.current.generateLocal(localRun));
    act(() => shell.emit('dh-progress', { progress: 0.4, message: '生成中... 40%', status: 'processing' }));
    act(() => shell.emit('dh-pipeline-progress', { task_id: 'task-1', status: 'running', progress: 5, stage: 'cloud_synthesis', message: 'cloud 5%' }));
    act(() => shell.emit('dh-pipeline-done', { task_id: 'task-1', status: 'failed', result: null, error: '已取消' }));
    act(() => shell.emit('dh-pipeline-error', { task_id: 'task-1', error: '管线任务超时' }));
    expect(result.current.state).toMatchObject({ status: 'generating', progress: 40, progressMessage: '生成中... 40%', errorText: '' });

    await act(async () => generated.resolve({ video_path: '/v.mp4', duration: 2, resolution: '512', model_used: 'musetalk', processing_time: 4 }));
    expect(result.current.state).toMatchObject({ status: 'completed', result: { videoPath: '/v.mp4' } });
  });

  it('the answer of a run given up is dropped, and payloads that do not fit change nothing', async () => {
    const replies = [deferred(), deferred()];
    let asked = 0;
    const shell = installFakeShell({ dh_pipeline_run: () => replies[asked++].promise });
    const { result } = await studioRun(shell);
    act(() => result.current.runPipeline(cloudRun, backends));
    act(() => result.current.reset());
    act(() => result.current.runPipeline(cloudRun, backends));
    await until(() => expect(asked).toBe(2));
    await act(async () => replies[0].resolve({ task_id: 'task-old', status: 'queued', message: '' }));
    expect(result.current.state.job.kind).toBe('submitting');

    await act(async () => replies[1].resolve({ task_id: 'task-2', status: 'queued', message: '' }));
    expect(followed(result.current.state.job)).toBe('task-2');
    const before = result.current.state;
    for (const payload of [null, 'x', { task_id: 7, progress: 50 }, { progress: 50 }]) {
      act(() => shell.emit('dh-pipeline-progress', payload));
      act(() => shell.emit('dh-pipeline-done', payload));
    }
    expect(result.current.state).toBe(before);
  });

  it('a submission whose reply names no task fails the run instead of waiting for ever', async () => {
    const shell = installFakeShell({ dh_pipeline_run: () => ({ status: 'queued' }) });
    const { result } = await studioRun(shell);
    act(() => result.current.runPipeline(cloudRun, backends));
    await until(() => expect(result.current.state.status).toBe('error'));
    expect(result.current.state.errorText).toBe('解析响应失败（dh_pipeline_run）: task_id: expected text');
  });
});

describe('the studio run against the browser stand-in', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('a reset ends the stand-in’s run, so its reports leave the next run alone', async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0);
    const link = demoEngine();
    const { result } = renderHook(() => useStudioRun(link));
    const browserRun = { ...localRun, desktop: false, engineRunning: false };
    act(() => result.current.generateLocal(browserRun));
    await act(() => vi.advanceTimersByTimeAsync(900));
    expect(result.current.state.progress).toBe(30);
    act(() => result.current.reset());
    act(() => result.current.generateLocal(browserRun));
    // The first run's step would report 40% at 1200 ms; the new run's second step comes at 1300.
    await act(() => vi.advanceTimersByTimeAsync(350));
    expect(result.current.state).toMatchObject({ status: 'generating', progress: 10 });
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(result.current.state.status).toBe('completed');
    expect(result.current.state.logs.filter((l) => l.endsWith('生成完成！'))).toHaveLength(1);
  });
});

const followed = (job: { kind: string; taskId?: string }) => (job.kind === 'following' ? job.taskId : null);
