import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell } from '../../lib/shell/fake-shell.test-support';
import { PRESET_AVATARS } from './catalogue';
import { useStudioRun } from './use-studio-run';

const speech = { avatarPath: '', audioSource: 'tts' as const, text: '你好', voice: 'v', audioPath: '' };
const engine = { running: true, launch: async () => undefined };
const cloud = {
  provider: undefined,
  providerId: 'aliyun_wan',
  providerKey: '',
  choice: { providerId: 'aliyun_wan', modelName: 'emo', resolution: '720p', optimize: false, scriptStyle: 'natural', llmApiKey: '' },
  loadProviders: async () => null,
  configure: async () => undefined,
};
const done = (task_id: string, status: string, error: string | null) => ({
  task_id,
  status,
  result: status === 'completed' ? { video_path: '/v.mp4' } : null,
  error,
});

afterEach(() => {
  cleanup();
  delete window.__PELKIN_SHELL__;
});

describe('a cancelled pipeline run', () => {
  it.each([
    ['completed', done('task-1', 'completed', null), '✓ 云端管线执行完成'],
    ['error', done('task-1', 'failed', '任务已取消'), '✗ 管线失败: 任务已取消'],
  ])('stays idle under other tasks’ ends and takes its own later end as %s', async (status, end, line) => {
    const shell = installFakeShell({ dh_pipeline_run: () => ({ task_id: 'task-1' }), dh_pipeline_cancel: () => null });
    const { result } = renderHook(() => useStudioRun(true));
    const listening = () => shell.calls.some(([c, a]) => c === 'plugin:event|listen' && a.event === 'dh-pipeline-done');
    // Bounded, with room for a slow machine.
    await waitFor(() => expect(listening()).toBe(true), { timeout: 5000 });
    await act(() => result.current.runPipeline(PRESET_AVATARS[0], speech, engine, cloud));
    expect(result.current.state).toMatchObject({ status: 'generating', taskId: 'task-1' });
    await act(() => result.current.cancel());
    expect(shell.named('dh_pipeline_cancel')).toEqual([{ taskId: 'task-1' }]);
    expect(result.current.state.status).toBe('idle');

    act(() => shell.emit('dh-pipeline-done', done('other', 'completed', null)));
    act(() => shell.emit('dh-pipeline-error', { task_id: 'other', error: '管线任务超时' }));
    expect(result.current.state).toMatchObject({ status: 'idle', result: null, errorText: '' });

    act(() => shell.emit('dh-pipeline-done', end));
    expect(result.current.state.status).toBe(status);
    expect(result.current.state.logs.at(-1)).toMatch(new RegExp(`\\] ${line}$`));
  });
});
