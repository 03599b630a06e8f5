import { describe, expect, it } from 'vitest';
import type { CloudProvider } from '../../lib/native-records';
import { DEFAULT_MODELS, PRESET_AVATARS } from './catalogue';
import type { CloudChoice, SpeechInput } from './requests';
import { IDLE_RUN, LOG_LIMIT, runStep, type LocalRun, type PipelineRun, type RunEffect, type RunInput, type RunState } from './run-state';

const at = '12:00:00';
const line = (message: string) => `[${at}] ${message}`;

const SPEECH: SpeechInput = { avatarPath: '/a.png', audioSource: 'tts', text: '你好', voice: 'zh-CN-YunxiNeural', audioPath: '' };
const CARD = { ...DEFAULT_MODELS[0], installed: true };
const CHOICE: CloudChoice = { providerId: 'aliyun_wan', modelName: 'emo', resolution: '720p', optimize: true, scriptStyle: 'natural', llmApiKey: '' };
const PROVIDER: CloudProvider = {
  id: 'aliyun_wan',
  name: '通义万相',
  requires_api_key: true,
  china_available: true,
  docs_url: '',
  configured: false,
  models: [],
};

const local = (more: Partial<LocalRun> = {}): RunInput => ({
  type: 'generate-local',
  run: { avatar: PRESET_AVATARS[0], card: CARD, speech: SPEECH, desktop: true, engineRunning: true, logsProgress: false, ...more },
});
const pipeline = (more: Partial<PipelineRun> = {}): RunInput => ({
  type: 'run-pipeline',
  run: { avatar: PRESET_AVATARS[0], speech: SPEECH, provider: { ...PROVIDER, configured: true }, providerKey: '', choice: CHOICE, desktop: true, engineRunning: true, ...more },
});
const progress = (taskId: string, stage: string, percent: number, message = '处理中'): RunInput => ({
  type: 'pipeline-progress',
  taskId,
  stage,
  percent,
  message,
});
const done = (taskId: string, status: string, result: unknown, error: unknown = null): RunInput => ({
  type: 'pipeline-done',
  taskId,
  status,
  result,
  error,
});
const deadline = (taskId: string): RunInput => ({ type: 'pipeline-error', taskId, error: '管线任务超时' });

// Plays the events from `from`; the state at the end and every effect named on the way.
function play(events: RunInput[], from: RunState = IDLE_RUN): { state: RunState; effects: RunEffect[] } {
  return events.reduce<{ state: RunState; effects: RunEffect[] }>(
    (acc, event) => {
      const step = runStep(acc.state, { ...event, at });
      return { state: step.state, effects: [...acc.effects, ...step.effects] };
    },
    { state: from, effects: [] },
  );
}

const SUBMIT: RunEffect = {
  type: 'submit',
  request: {
    script: '你好',
    avatar_path: '/a.png',
    voice: 'zh-CN-YunxiNeural',
    provider_id: 'aliyun_wan',
    model_name: 'emo',
    resolution: '720p',
    enable_script_optimization: true,
    script_style: 'natural',
    llm_api_key: '',
    add_watermark: false,
    add_subtitles: false,
  },
};
const following = play([pipeline(), { type: 'submitted', taskId: 'task-1' }]).state;
const localRunning = play([local()]).state;

describe('starting a run', () => {
  it.each<[string, RunInput[], Partial<RunState>, string[], RunEffect[]]>([
    [
      'a local run in the desktop sends its request',
      [local()],
      { status: 'generating', job: { kind: 'local', logsProgress: false } },
      ['初始化数字人引擎...', '模型: MuseTalk 1.5', '形象: Pelkin Assistant', '音频源: TTS 语音合成', '正在发送生成请求...'],
      [
        {
          type: 'generate',
          request: {
            avatar_path: '/a.png',
            model_type: 'musetalk',
            audio_source: 'tts',
            tts_text: '你好',
            tts_voice: 'zh-CN-YunxiNeural',
            audio_path: null,
            output_resolution: '512',
            fps: 25,
          },
        },
      ],
    ],
    [
      'a local run in a browser asks the stand-in without a line of its own',
      [local({ desktop: false, engineRunning: false, card: DEFAULT_MODELS[0], logsProgress: true })],
      { status: 'generating', job: { kind: 'local', logsProgress: true } },
      ['初始化数字人引擎...', '模型: MuseTalk 1.5', '形象: Pelkin Assistant', '音频源: TTS 语音合成'],
      [expect.objectContaining({ type: 'generate' }) as RunEffect],
    ],
    [
      'a local run without the engine fails at once',
      [local({ engineRunning: false })],
      { status: 'error', errorText: '推理引擎未启动，请先启动引擎', job: { kind: 'none' } },
      ['初始化数字人引擎...', '模型: MuseTalk 1.5', '形象: Pelkin Assistant', '音频源: TTS 语音合成', '✗ 推理引擎未启动'],
      [],
    ],
    ['a check that fails only shows its text', [local({ avatar: null })], { status: 'idle', errorText: '请先选择一个数字人形象' }, [], []],
    [
      'a model not installed is refused inside the desktop',
      [local({ card: DEFAULT_MODELS[0] })],
      { status: 'idle', errorText: '模型 MuseTalk 1.5 未安装，请先下载' },
      [],
      [],
    ],
    [
      'a pipeline with the engine running is submitted',
      [pipeline()],
      { status: 'generating' },
      ['启动自研编排管线...', '提供商: 通义万相', '模型: emo', '正在提交管线任务...'],
      [SUBMIT],
    ],
    [
      'a provider the engine did not list is named by its id',
      [pipeline({ provider: undefined })],
      { status: 'generating' },
      ['启动自研编排管线...', '提供商: aliyun_wan', '模型: emo', '正在提交管线任务...'],
      [SUBMIT],
    ],
    [
      'a listed provider without a key is refused',
      [pipeline({ provider: PROVIDER })],
      { status: 'idle', errorText: '请先配置 通义万相 的 API Key' },
      [],
      [],
    ],
    [
      'a pipeline with the engine stopped starts it first',
      [pipeline({ engineRunning: false })],
      { status: 'preparing' },
      ['启动自研编排管线...', '提供商: 通义万相', '模型: emo', '正在启动编排服务（云端模式，无需 GPU）...'],
      [{ type: 'start-engine' }],
    ],
  ])('%s', (_name, events, expected, lines, effects) => {
    const { state, effects: named } = play(events);
    expect(state).toMatchObject(expected);
    expect(state.logs).toEqual(lines.map(line));
    expect(named).toEqual(effects);
  });

  it('a start while a run goes does nothing', () => {
    expect(play([pipeline()], localRunning)).toEqual({ state: localRunning, effects: [] });
    expect(play([local()], following)).toEqual({ state: following, effects: [] });
  });
});

describe('a pipeline on its way to the engine', () => {
  const stopped = pipeline({ engineRunning: false, provider: PROVIDER, providerKey: 'sk-1' });

  it('starts the engine, lists the providers it holds, hands them the typed key, then submits', () => {
    const { state, effects } = play([
      stopped,
      { type: 'engine-started' },
      { type: 'providers-listed', providers: [PROVIDER] },
      { type: 'configured' },
    ]);
    expect(effects).toEqual([
      { type: 'start-engine' },
      { type: 'list-providers' },
      { type: 'configure', providerId: 'aliyun_wan', key: 'sk-1' },
      SUBMIT,
    ]);
    expect(state.status).toBe('generating');
    expect(state.logs.slice(-2)).toEqual([line('✓ 编排服务已启动'), line('正在提交管线任务...')]);
  });

  it.each<[string, RunInput[], RunEffect[]]>([
    ['a provider the new list shows configured needs no key', [{ type: 'providers-listed', providers: [{ ...PROVIDER, configured: true }] }], [SUBMIT]],
    ['a list that failed leaves nothing to configure', [{ type: 'providers-listed', providers: null }], [SUBMIT]],
  ])('%s', (_name, events, effects) => {
    expect(play(events, play([stopped, { type: 'engine-started' }]).state).effects).toEqual(effects);
  });

  it.each<[string, RunInput[], string, string]>([
    ['the engine does not start', [stopped, { type: 'engine-failed', error: '找不到 Python' }], '编排服务启动失败: 找不到 Python', '✗ 编排服务启动失败: 找不到 Python'],
    ['the submission is refused', [pipeline(), { type: 'submit-failed', error: '数字人引擎服务未运行' }], '数字人引擎服务未运行', '✗ 管线启动失败: 数字人引擎服务未运行'],
  ])('ends in error when %s', (_name, events, error, last) => {
    const { state } = play(events);
    expect(state).toMatchObject({ status: 'error', errorText: error, job: { kind: 'none' } });
    expect(state.logs.at(-1)).toBe(line(last));
  });
});

describe('following the pipeline task', () => {
  it('keeps events that come before the reply and applies the task’s own once it names it', () => {
    const { state } = play([
      pipeline(),
      progress('task-1', 'script_optimization', 100, '文案已优化'),
      progress('task-0', 'cloud_synthesis', 70, '旧任务'),
      { type: 'submitted', taskId: 'task-1' },
    ]);
    expect(state.stages.map((s) => s.status)).toEqual(['completed', 'pending', 'pending', 'pending', 'pending']);
    expect(state).toMatchObject({ progress: 100, progressMessage: '文案已优化', job: { kind: 'following', taskId: 'task-1' } });
    expect(state.logs.slice(-2)).toEqual([line('管线任务已创建: task-1'), line('[script_optimization] 文案已优化')]);
  });

  it.each<[string, RunInput, Partial<RunState>, string]>([
    [
      'a completed task shows its video at the run’s resolution',
      done('task-1', 'completed', { video_path: '/v.mp4', optimized_script: '新文案', stages: [{ description: 'TTS' }, { description: 42 }] }),
      {
        status: 'completed',
        result: { videoPath: '/v.mp4', duration: 0, resolution: '720p', modelUsed: 'TTS', processingTime: 0 },
        optimizedScript: '新文案',
      },
      '✓ 云端管线执行完成',
    ],
    ['a failed task shows its error as text', done('task-1', 'failed', null, { code: 7 }), { status: 'error', errorText: '{"code":7}' }, '✗ 管线失败: {"code":7}'],
    ['a completed task without a result fails', done('task-1', 'completed', null), { status: 'error', errorText: '管线执行失败' }, '✗ 管线失败: 管线执行失败'],
    ['the deadline fails the run', deadline('task-1'), { status: 'error', errorText: '管线任务超时' }, '✗ 管线失败: 管线任务超时'],
  ])('%s, and the task is no longer followed', (_name, end, expected, last) => {
    const { state } = play([end], following);
    expect(state).toMatchObject({ ...expected, job: { kind: 'none' } });
    expect(state.logs.at(-1)).toBe(line(last));
    expect(play([progress('task-1', 'post_processing', 50)], state).state).toBe(state);
  });

  it.each<[string, RunInput]>([
    ['progress', progress('task-0', 'tts_synthesis', 90)],
    ['end', done('task-0', 'completed', { video_path: '/old.mp4' })],
    ['deadline', deadline('task-0')],
  ])('another task’s %s changes nothing', (_name, event) => {
    expect(play([event], following).state).toBe(following);
  });
});

describe('cancelling the pipeline', () => {
  const cancelled = play([{ type: 'cancel' }, { type: 'cancelled', taskId: 'task-1' }], following).state;

  it('asks to cancel the followed task and returns to idle once that is done', () => {
    expect(play([{ type: 'cancel' }], following)).toEqual({ state: following, effects: [{ type: 'cancel', taskId: 'task-1' }] });
    expect(cancelled).toMatchObject({ status: 'idle', job: { kind: 'none' } });
    expect(cancelled.logs.at(-1)).toBe(line('管线任务已取消'));
  });

  it.each<[string, RunInput]>([
    ['progress', progress('task-1', 'cloud_synthesis', 5, 'cloud 5%')],
    ['completed end', done('task-1', 'completed', { video_path: '/v.mp4' })],
    ['failed end', done('task-1', 'failed', null, '已取消')],
    ['deadline', deadline('task-1')],
  ])('the cancelled task’s %s changes nothing, neither after the cancel nor in a local run after it', (_name, event) => {
    expect(play([event], cancelled).state).toBe(cancelled);
    const atForty = play([local(), { type: 'local-progress', percent: 40, message: '生成中... 40%' }], cancelled).state;
    expect(atForty).toMatchObject({ status: 'generating', progress: 40, progressMessage: '生成中... 40%' });
    expect(play([event], atForty).state).toBe(atForty);
  });

  it('a refused cancel keeps following the task, which may still end the run', () => {
    const refused = play([{ type: 'cancel' }, { type: 'cancel-failed', error: '数字人引擎服务未运行' }], following).state;
    expect(refused).toMatchObject({ status: 'generating', errorText: '取消失败: 数字人引擎服务未运行', job: { kind: 'following' } });
    expect(play([done('task-1', 'completed', { video_path: '/v.mp4' })], refused).state.status).toBe('completed');
  });

  it('a cancel that comes after the run ended changes nothing', () => {
    const ended = play([done('task-1', 'completed', { video_path: '/v.mp4' })], following).state;
    expect(play([{ type: 'cancel' }, { type: 'cancelled', taskId: 'task-1' }], ended)).toEqual({ state: ended, effects: [] });
  });
});

describe('a local run', () => {
  it.each<[string, RunInput, Partial<RunState>]>([
    ['a report moves the progress', { type: 'local-progress', percent: 46, message: '生成中' }, { progress: 46, progressMessage: '生成中' }],
    ['a report without a percent or message keeps the shown one', { type: 'local-progress', percent: null, message: '' }, { progress: 0, progressMessage: '' }],
    [
      'its video ends it',
      { type: 'generated', result: { videoPath: '/v.mp4', duration: 3, resolution: '512', modelUsed: 'musetalk', processingTime: 9 } },
      { status: 'completed', result: { videoPath: '/v.mp4', duration: 3, resolution: '512', modelUsed: 'musetalk', processingTime: 9 }, job: { kind: 'none' } },
    ],
    ['its failure ends it', { type: 'generate-failed', error: '显存不足' }, { status: 'error', errorText: '显存不足', job: { kind: 'none' } }],
  ])('%s', (_name, event, expected) => {
    expect(play([event], localRunning).state).toMatchObject(expected);
  });

  it('the stand-in’s reports are logged; the engine’s are not, and none counts without a local run', () => {
    const report: RunInput = { type: 'local-progress', percent: 10, message: '正在初始化推理引擎...' };
    const told = play([local({ logsProgress: true }), report]).state;
    expect(told.logs.at(-1)).toBe(line('正在初始化推理引擎...'));
    expect(play([report], localRunning).state.logs).toEqual(localRunning.logs);
    expect(play([report], following).state).toBe(following);
    expect(play([{ type: 'generated', result: { videoPath: '', duration: 0, resolution: '', modelUsed: '', processingTime: 0 } }], following).state).toBe(following);
  });
});

describe('the run’s other steps', () => {
  it('reset forgets the run and drops its request on the way', () => {
    expect(play([{ type: 'reset' }], following)).toEqual({ state: IDLE_RUN, effects: [{ type: 'abandon' }] });
  });

  it('a new run clears the last one’s output; only a cloud run also forgets its stages and script', () => {
    const ended = play([done('task-1', 'completed', { optimized_script: '新文案' }), { type: 'notice', error: '配置失败: x' }], following).state;
    const again = play([local()], ended).state;
    expect(again).toMatchObject({ result: null, errorText: '', optimizedScript: '新文案' });
    expect(again.stages).toHaveLength(5);
    expect(play([pipeline()], ended).state).toMatchObject({ stages: [], optimizedScript: '' });
  });

  it('the log keeps its newest lines', () => {
    const many = Array.from({ length: LOG_LIMIT + 20 }, (_, i): RunInput => ({ type: 'log', message: `step ${i}` }));
    const { logs } = play(many, localRunning).state;
    expect(logs).toHaveLength(LOG_LIMIT);
    expect([logs[0], logs.at(-1)]).toEqual([line('step 20'), line(`step ${LOG_LIMIT + 19}`)]);
  });

  it('log lines and notices come from the other parts of the view', () => {
    const { state } = play([{ type: 'log', message: '推理引擎已停止' }, { type: 'notice', error: '停止引擎失败: x' }], localRunning);
    expect(state).toMatchObject({ status: 'generating', errorText: '停止引擎失败: x' });
    expect(state.logs.at(-1)).toBe(line('推理引擎已停止'));
    expect(play([{ type: 'clear-log' }], state).state.logs).toEqual([]);
  });
});
