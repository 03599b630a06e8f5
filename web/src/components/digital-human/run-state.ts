// A studio run, local or cloud, as pure steps: each event gives the next state and names the
// effects the hook then carries out (a command, the engine's start, the cloud set-up's part).
// Log lines carry the time of day the hook read when the event came (`at`), so steps stay pure.
import type { CloudProvider, LocalRequest, PipelineRequest } from '../../lib/native-records';
import { cloudRunProblem, localRunProblem } from './checks';
import { pipelineErrorText, pipelineOutcome } from './replies';
import { buildLocalRequest, buildPipelineRequest, type CloudChoice, type SpeechInput } from './requests';
import { applyStageProgress, pendingStages } from './stages';
import type { Avatar, GenerationResult, GenerationStatus, ModelInfo, PipelineStageProgress } from './types';

// What a pipeline run carries from its start to its submission.
interface PipelinePlan {
  request: PipelineRequest;
  providerId: string;
  providerKey: string;
}

// What the run waits for or follows. Only the job's own events move the run: `dh-progress`,
// which names no task, while a local run waits for its reply; pipeline events of the followed
// task; nothing once the run has ended, failed, been reset or cancelled.
export type RunJob =
  | { kind: 'none' }
  | { kind: 'local'; logsProgress: boolean }
  | { kind: 'starting-engine'; plan: PipelinePlan }
  // The engine just started lists its providers anew.
  | { kind: 'listing'; plan: PipelinePlan }
  | { kind: 'configuring'; plan: PipelinePlan }
  // The poller may report before the reply names the task: its events wait here until then.
  | { kind: 'submitting'; plan: PipelinePlan; early: PipelineEvent[] }
  | { kind: 'following'; taskId: string; resolution: string };

export interface RunState {
  status: GenerationStatus;
  progress: number;
  progressMessage: string;
  result: GenerationResult | null;
  errorText: string;
  // The newest LOG_LIMIT lines.
  logs: string[];
  stages: PipelineStageProgress[];
  optimizedScript: string;
  job: RunJob;
}

const NO_JOB: RunJob = { kind: 'none' };

export const IDLE_RUN: RunState = {
  status: 'idle',
  progress: 0,
  progressMessage: '',
  result: null,
  errorText: '',
  logs: [],
  stages: [],
  optimizedScript: '',
  job: NO_JOB,
};

// What the user chose for a run, with what the view knows of the engine.
export interface LocalRun {
  avatar: Avatar | null;
  card: ModelInfo;
  speech: SpeechInput;
  desktop: boolean;
  engineRunning: boolean;
  logsProgress: boolean;
}

export interface PipelineRun {
  avatar: Avatar | null;
  speech: SpeechInput;
  // The selected provider when the engine listed it.
  provider: CloudProvider | undefined;
  providerKey: string;
  choice: CloudChoice;
  desktop: boolean;
  engineRunning: boolean;
}

export type RunInput =
  | { type: 'generate-local'; run: LocalRun }
  | { type: 'run-pipeline'; run: PipelineRun }
  // A missing percent or an empty message leaves the shown one.
  | { type: 'local-progress'; percent: number | null; message: string }
  | { type: 'generated'; result: GenerationResult }
  | { type: 'generate-failed'; error: string }
  | { type: 'engine-started' }
  | { type: 'engine-failed'; error: string }
  // null: the list could not be loaded.
  | { type: 'providers-listed'; providers: CloudProvider[] | null }
  // Done, well or not: a configuration's failure does not stop the run.
  | { type: 'configured' }
  | { type: 'submitted'; taskId: string }
  | { type: 'submit-failed'; error: string }
  | { type: 'pipeline-progress'; taskId: string; stage: string; percent: number; message: string }
  | { type: 'pipeline-done'; taskId: string; status: string; result: unknown; error: unknown }
  // The poller's deadline, or its engine gone.
  | { type: 'pipeline-error'; taskId: string; error: unknown }
  | { type: 'cancel' }
  | { type: 'cancelled'; taskId: string }
  | { type: 'cancel-failed'; error: string }
  | { type: 'log'; message: string }
  // An error text beside whatever the status is.
  | { type: 'notice'; error: string }
  | { type: 'clear-log' }
  | { type: 'reset' };

export type RunEvent = RunInput & { at: string };
type PipelineEvent = Extract<RunEvent, { type: 'pipeline-progress' | 'pipeline-done' | 'pipeline-error' }>;

export type RunEffect =
  | { type: 'generate'; request: LocalRequest }
  | { type: 'start-engine' }
  | { type: 'list-providers' }
  | { type: 'configure'; providerId: string; key: string }
  | { type: 'submit'; request: PipelineRequest }
  | { type: 'cancel'; taskId: string }
  // Drops the answer of the run's request still on its way, and ends the stand-in's run.
  | { type: 'abandon' };

export interface RunStep {
  state: RunState;
  effects: RunEffect[];
}

export const isBusy = (status: GenerationStatus) => status === 'preparing' || status === 'generating';

// The pipeline task the run follows, which a cancel names.
export const followedTask = (state: RunState): string | null => (state.job.kind === 'following' ? state.job.taskId : null);

const stay = (state: RunState): RunStep => ({ state, effects: [] });

// The log keeps its newest lines only: a long run reports on every step, and each line added
// copies the kept ones.
export const LOG_LIMIT = 500;

const withLines = (state: RunState, at: string, ...messages: string[]): RunState => ({
  ...state,
  logs: [...state.logs, ...messages.map((m) => `[${at}] ${m}`)].slice(-LOG_LIMIT),
});

const failed = (state: RunState, at: string, error: string, message: string): RunState =>
  withLines({ ...state, errorText: error, status: 'error', job: NO_JOB }, at, message);

// A new run clears the last one's output; a cloud run also forgets its stages and script.
function begin(state: RunState, cloud: boolean): RunState {
  const begun: RunState = { ...state, errorText: '', status: 'preparing', progress: 0, progressMessage: '', result: null, logs: [] };
  return cloud ? { ...begun, stages: [], optimizedScript: '' } : begun;
}

function submit(state: RunState, at: string, plan: PipelinePlan): RunStep {
  return {
    state: withLines({ ...state, status: 'generating', job: { kind: 'submitting', plan, early: [] } }, at, '正在提交管线任务...'),
    effects: [{ type: 'submit', request: plan.request }],
  };
}

// A typed key reaches a listed provider that is not configured before the run is submitted.
function configureOrSubmit(state: RunState, at: string, plan: PipelinePlan, listed: CloudProvider | undefined): RunStep {
  if (plan.providerKey === '' || !listed || listed.configured) return submit(state, at, plan);
  return {
    state: { ...state, job: { kind: 'configuring', plan } },
    effects: [{ type: 'configure', providerId: plan.providerId, key: plan.providerKey }],
  };
}

function startLocal(state: RunState, at: string, run: LocalRun): RunStep {
  const { avatar, card, speech, desktop } = run;
  const { audioSource, text, audioPath } = speech;
  const problem = localRunProblem({ avatar, audioSource, text, audioPath, card, desktop });
  if (problem || !avatar) return stay({ ...state, errorText: problem ?? '' });
  const begun = withLines(
    begin(state, false),
    at,
    '初始化数字人引擎...',
    `模型: ${card.name}`,
    `形象: ${avatar.name}`,
    `音频源: ${audioSource === 'tts' ? 'TTS 语音合成' : '上传音频'}`,
  );
  if (desktop && !run.engineRunning) return stay(failed(begun, at, '推理引擎未启动，请先启动引擎', '✗ 推理引擎未启动'));
  const generating: RunState = { ...begun, status: 'generating', job: { kind: 'local', logsProgress: run.logsProgress } };
  return {
    state: desktop ? withLines(generating, at, '正在发送生成请求...') : generating,
    effects: [{ type: 'generate', request: buildLocalRequest(speech, card.id) }],
  };
}

function startPipeline(state: RunState, at: string, run: PipelineRun): RunStep {
  const { avatar, speech, provider, providerKey, choice } = run;
  const problem = cloudRunProblem({ avatar, text: speech.text, provider, providerKey });
  if (problem) return stay({ ...state, errorText: problem });
  const plan: PipelinePlan = { request: buildPipelineRequest(speech, choice), providerId: choice.providerId, providerKey };
  const begun = withLines(
    begin(state, true),
    at,
    '启动自研编排管线...',
    `提供商: ${provider?.name ?? choice.providerId}`,
    `模型: ${choice.modelName}`,
  );
  // The engine keeps the provider settings, so it has to run before a typed key can reach it.
  if (run.desktop && !run.engineRunning) {
    return {
      state: withLines({ ...begun, job: { kind: 'starting-engine', plan } }, at, '正在启动编排服务（云端模式，无需 GPU）...'),
      effects: [{ type: 'start-engine' }],
    };
  }
  return configureOrSubmit(begun, at, plan, provider);
}

// A pipeline event of the followed task.
function followed(state: RunState, event: PipelineEvent, resolution: string): RunState {
  const { at } = event;
  switch (event.type) {
    case 'pipeline-progress':
      return withLines(
        {
          ...state,
          progress: event.percent,
          progressMessage: event.message,
          stages: applyStageProgress(state.stages, event.stage, event.percent, event.message),
        },
        at,
        `[${event.stage}] ${event.message}`,
      );
    case 'pipeline-done': {
      const outcome = pipelineOutcome(event.status, event.result, event.error, resolution);
      if (!outcome.ok) return failed(state, at, outcome.error, `✗ 管线失败: ${outcome.error}`);
      const { result, optimizedScript } = outcome;
      return withLines({ ...state, result, optimizedScript, status: 'completed', job: NO_JOB }, at, '✓ 云端管线执行完成');
    }
    case 'pipeline-error': {
      const error = pipelineErrorText(event.error);
      return failed(state, at, error, `✗ 管线失败: ${error}`);
    }
  }
}

export function runStep(state: RunState, event: RunEvent): RunStep {
  const { at } = event;
  const { job } = state;
  switch (event.type) {
    case 'generate-local':
      return isBusy(state.status) ? stay(state) : startLocal(state, at, event.run);
    case 'run-pipeline':
      return isBusy(state.status) ? stay(state) : startPipeline(state, at, event.run);
    case 'local-progress': {
      if (job.kind !== 'local') return stay(state);
      const shown: RunState = {
        ...state,
        progress: event.percent ?? state.progress,
        progressMessage: event.message === '' ? state.progressMessage : event.message,
      };
      return stay(job.logsProgress && event.message !== '' ? withLines(shown, at, event.message) : shown);
    }
    case 'generated':
      if (job.kind !== 'local') return stay(state);
      return stay(withLines({ ...state, result: event.result, status: 'completed', job: NO_JOB }, at, '✓ 数字人视频生成成功'));
    case 'generate-failed':
      return job.kind === 'local' ? stay(failed(state, at, event.error, `✗ 错误: ${event.error}`)) : stay(state);
    case 'engine-started':
      if (job.kind !== 'starting-engine') return stay(state);
      return {
        state: withLines({ ...state, job: { kind: 'listing', plan: job.plan } }, at, '✓ 编排服务已启动'),
        effects: [{ type: 'list-providers' }],
      };
    case 'engine-failed': {
      if (job.kind !== 'starting-engine') return stay(state);
      const reason = `编排服务启动失败: ${event.error}`;
      return stay(failed(state, at, reason, `✗ ${reason}`));
    }
    case 'providers-listed':
      if (job.kind !== 'listing') return stay(state);
      return configureOrSubmit(state, at, job.plan, event.providers?.find((p) => p.id === job.plan.providerId));
    case 'configured':
      return job.kind === 'configuring' ? submit(state, at, job.plan) : stay(state);
    case 'submitted': {
      if (job.kind !== 'submitting') return stay(state);
      const { taskId } = event;
      const following: RunJob = { kind: 'following', taskId, resolution: job.plan.request.resolution };
      // Stages that early events set give way to the full pending list, which they then move.
      const submitted = withLines({ ...state, stages: pendingStages(), job: following }, at, `管线任务已创建: ${taskId}`);
      const early = job.early.filter((e) => e.taskId === taskId);
      return stay(early.reduce((s, e) => runStep(s, e).state, submitted));
    }
    case 'submit-failed':
      return job.kind === 'submitting' ? stay(failed(state, at, event.error, `✗ 管线启动失败: ${event.error}`)) : stay(state);
    case 'pipeline-progress':
    case 'pipeline-done':
    case 'pipeline-error':
      if (job.kind === 'submitting') return stay({ ...state, job: { ...job, early: [...job.early, event] } });
      return job.kind === 'following' && event.taskId === job.taskId ? stay(followed(state, event, job.resolution)) : stay(state);
    case 'cancel':
      return job.kind === 'following' ? { state, effects: [{ type: 'cancel', taskId: job.taskId }] } : stay(state);
    case 'cancelled':
      // From here on the task's events and its deadline move nothing.
      if (job.kind !== 'following' || job.taskId !== event.taskId) return stay(state);
      return stay(withLines({ ...state, status: 'idle', job: NO_JOB }, at, '管线任务已取消'));
    case 'cancel-failed':
      return stay({ ...state, errorText: `取消失败: ${event.error}` });
    case 'log':
      return stay(withLines(state, at, event.message));
    case 'notice':
      return stay({ ...state, errorText: event.error });
    case 'clear-log':
      return stay({ ...state, logs: [] });
    case 'reset':
      return { state: IDLE_RUN, effects: [{ type: 'abandon' }] };
  }
}
