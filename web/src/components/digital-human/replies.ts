// Reading the engine's replies and event payloads (decoded by lib/native-records.ts) into the
// view's records.
import { decode } from '../../lib/decode';
import { textOf } from '../../lib/failure-text';
import { pipelineResult, type GenerationReply } from '../../lib/native-records';
import type { GenerationResult } from './types';

// `dh_generate`'s snake_case result.
export function toGenerationResult(reply: GenerationReply): GenerationResult {
  return {
    videoPath: reply.video_path,
    duration: reply.duration,
    resolution: reply.resolution,
    modelUsed: reply.model_used,
    processingTime: reply.processing_time,
  };
}

export type PipelineOutcome =
  | { ok: true; result: GenerationResult; optimizedScript: string }
  | { ok: false; error: string };

const PIPELINE_FAILED = '管线执行失败';

// A `dh-pipeline-done` payload read against the resolution the run was submitted with.
export function pipelineOutcome(status: string, result: unknown, error: unknown, runResolution: string): PipelineOutcome {
  const r = status === 'completed' ? decode(pipelineResult, result) : undefined;
  if (!r) return { ok: false, error: pipelineErrorText(error) };
  const described = r.stages.map((s) => s.description).filter((d) => d !== '');
  return {
    ok: true,
    result: {
      videoPath: r.video_path,
      duration: r.audio_duration,
      resolution: runResolution,
      modelUsed: described.join(' → ') || '云端管线',
      processingTime: r.total_duration,
    },
    optimizedScript: r.optimized_script,
  };
}

// The failure of a pipeline: the engine's error as text, or the poller's deadline.
export function pipelineErrorText(error: unknown): string {
  return textOf(error, PIPELINE_FAILED);
}

// Engine progress arrives as a fraction; the view draws whole percent.
export function fractionToPercent(fraction: number): number {
  return Math.round(Math.min(1, Math.max(0, fraction)) * 100);
}

// Takes `installed` from the engine's model of the same id; cards it does not list stay as they are.
export function withInstalled<T extends { id: string; installed: boolean }>(
  cards: readonly T[],
  engine: readonly { id: string; installed: boolean }[],
): T[] {
  return cards.map((card) => {
    const match = engine.find((m) => m.id === card.id);
    return match ? { ...card, installed: match.installed } : card;
  });
}
