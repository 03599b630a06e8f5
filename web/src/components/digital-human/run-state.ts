// The state of a studio run, local or cloud: status, progress, log, result and error text. Every
// change is a pure step; log lines carry the time of day the caller read (`at`), so steps stay pure.
// Which pipeline events reach these steps is decided before, by the task filter.
import type { PipelineOutcome } from './replies';
import { applyStageProgress, pendingStages } from './stages';
import type { GenerationResult, GenerationStatus, PipelineStageProgress } from './types';

export interface RunState {
  status: GenerationStatus;
  progress: number;
  progressMessage: string;
  result: GenerationResult | null;
  errorText: string;
  logs: string[];
  stages: PipelineStageProgress[];
  taskId: string;
  optimizedScript: string;
}

export const IDLE_RUN: RunState = {
  status: 'idle',
  progress: 0,
  progressMessage: '',
  result: null,
  errorText: '',
  logs: [],
  stages: [],
  taskId: '',
  optimizedScript: '',
};

export type RunAction =
  // cloud: also forgets the previous pipeline's stages, optimised script and task.
  | { type: 'begin'; cloud: boolean }
  | { type: 'log'; at: string; message: string }
  | { type: 'clear-log' }
  // An error text beside whatever the status is.
  | { type: 'notice'; error: string }
  | { type: 'generating' }
  // A missing percent or an empty message leaves the shown one.
  | { type: 'progress'; percent: number | null; message: string }
  | { type: 'fail'; at: string; error: string; message: string }
  | { type: 'generated'; at: string; result: GenerationResult }
  | { type: 'submitted'; at: string; taskId: string }
  | { type: 'stage'; at: string; stage: string; percent: number; message: string }
  | { type: 'pipeline-done'; at: string; outcome: PipelineOutcome }
  | { type: 'cancelled'; at: string }
  | { type: 'reset' };

export const isBusy = (status: GenerationStatus) => status === 'preparing' || status === 'generating';

const withLine = (state: RunState, at: string, message: string): RunState => ({
  ...state,
  logs: [...state.logs, `[${at}] ${message}`],
});

const failed = (state: RunState, at: string, error: string, message: string): RunState =>
  withLine({ ...state, errorText: error, status: 'error' }, at, message);

export function runStep(state: RunState, action: RunAction): RunState {
  switch (action.type) {
    case 'begin': {
      const begun: RunState = { ...state, errorText: '', status: 'preparing', progress: 0, progressMessage: '', result: null, logs: [] };
      return action.cloud ? { ...begun, stages: [], optimizedScript: '', taskId: '' } : begun;
    }
    case 'log':
      return withLine(state, action.at, action.message);
    case 'clear-log':
      return { ...state, logs: [] };
    case 'notice':
      return { ...state, errorText: action.error };
    case 'generating':
      return { ...state, status: 'generating' };
    case 'progress':
      return {
        ...state,
        progress: action.percent ?? state.progress,
        progressMessage: action.message === '' ? state.progressMessage : action.message,
      };
    case 'fail':
      return failed(state, action.at, action.error, action.message);
    case 'generated':
      return withLine({ ...state, result: action.result, status: 'completed' }, action.at, '✓ 数字人视频生成成功');
    case 'submitted':
      // Stages that early events of this run added give way to the full pending list.
      return withLine({ ...state, taskId: action.taskId, stages: pendingStages() }, action.at, `管线任务已创建: ${action.taskId}`);
    case 'stage':
      return withLine(
        {
          ...state,
          progress: action.percent,
          progressMessage: action.message,
          stages: applyStageProgress(state.stages, action.stage, action.percent, action.message),
        },
        action.at,
        `[${action.stage}] ${action.message}`,
      );
    case 'pipeline-done': {
      const { outcome } = action;
      if (!outcome.ok) return failed(state, action.at, outcome.error, `✗ 管线失败: ${outcome.error}`);
      const done: RunState = { ...state, result: outcome.result, optimizedScript: outcome.optimizedScript, status: 'completed' };
      return withLine(done, action.at, '✓ 云端管线执行完成');
    }
    case 'cancelled':
      return withLine({ ...state, status: 'idle' }, action.at, '管线任务已取消');
    case 'reset':
      return IDLE_RUN;
  }
}
