// Reading command replies and event payloads into the view's records.
import { textOf } from '../../lib/failure-text';
import type { GenerationResult } from './types';

type Fields = Record<string, unknown>;

function fields(value: unknown): Fields | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Fields) : null;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const number = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

// A list reply is either the array itself or an object holding it under `key`.
export function listFrom<T>(reply: unknown, key: string): T[] {
  if (Array.isArray(reply)) return reply as T[];
  const list = fields(reply)?.[key];
  return Array.isArray(list) ? (list as T[]) : [];
}

// `dh_generate`'s snake_case result.
export function fromGenerationReply(reply: unknown): GenerationResult {
  const r = fields(reply) ?? {};
  return {
    videoPath: text(r.video_path),
    duration: number(r.duration),
    resolution: text(r.resolution),
    modelUsed: text(r.model_used),
    processingTime: number(r.processing_time),
  };
}

export type PipelineOutcome =
  | { ok: true; result: GenerationResult; optimizedScript: string }
  | { ok: false; error: string };

const PIPELINE_FAILED = '管线执行失败';

// A `dh-pipeline-done` payload read against the resolution the run was submitted with.
export function pipelineOutcome(status: unknown, result: unknown, error: unknown, runResolution: string): PipelineOutcome {
  const r = fields(result);
  if (status !== 'completed' || !r) return { ok: false, error: textOf(error, PIPELINE_FAILED) };
  const stages = Array.isArray(r.stages) ? r.stages : [];
  const described = stages.map((s) => text(fields(s)?.description)).filter((d) => d !== '');
  return {
    ok: true,
    result: {
      videoPath: text(r.video_path),
      duration: number(r.audio_duration),
      resolution: runResolution,
      modelUsed: described.join(' → ') || '云端管线',
      processingTime: number(r.total_duration),
    },
    optimizedScript: text(r.optimized_script),
  };
}

// A `dh-pipeline-error` payload: the poller's deadline.
export function pipelineErrorText(error: unknown): string {
  return textOf(error, PIPELINE_FAILED);
}

// Engine progress arrives as a fraction; the view draws whole percent.
export function fractionToPercent(fraction: unknown): number {
  const value = number(fraction);
  return Math.round(Math.min(1, Math.max(0, value)) * 100);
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
