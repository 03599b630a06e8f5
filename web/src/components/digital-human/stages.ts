// The cloud pipeline's stage list as the progress events fill it.
import type { PipelineStageProgress } from './types';

export const PIPELINE_STAGES: readonly (readonly [stage: string, label: string])[] = [
  ['script_optimization', '文案优化'],
  ['tts_synthesis', '语音合成'],
  ['avatar_processing', '形象处理'],
  ['cloud_synthesis', '云端视频合成'],
  ['post_processing', '后处理'],
];

// Unknown stage names are shown without a label.
export function stageLabel(stage: string): string {
  return PIPELINE_STAGES.find(([name]) => name === stage)?.[1] ?? '';
}

export function pendingStages(): PipelineStageProgress[] {
  return PIPELINE_STAGES.map(([stage]) => ({ stage, progress: 0, message: '等待开始', status: 'pending' }));
}

// Updates the entry of the event's stage, or appends one for a stage not yet listed.
export function applyStageProgress(
  list: readonly PipelineStageProgress[],
  stage: string,
  progress: number,
  message: string,
): PipelineStageProgress[] {
  const entry: PipelineStageProgress = { stage, progress, message, status: progress >= 100 ? 'completed' : 'running' };
  if (!list.some((s) => s.stage === stage)) return [...list, { ...entry, status: 'running' }];
  return list.map((s) => (s.stage === stage ? entry : s));
}

export function stageMark(entry: PipelineStageProgress): string {
  if (entry.status === 'completed') return '✓';
  if (entry.status === 'running') return `${entry.progress}%`;
  return '等待';
}
