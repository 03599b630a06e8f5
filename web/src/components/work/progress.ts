// What the stepper and the progress bar show.
import type { SubTask, WorkStatus } from './types';

export type PhaseMark = 'complete' | 'active' | 'idle';

const PHASE_ORDER: readonly WorkStatus[] = ['analyzing', 'executing', 'aggregating', 'done'];

export function phaseState(status: WorkStatus): [PhaseMark, PhaseMark, PhaseMark] {
  const at = PHASE_ORDER.indexOf(status);
  const mark = (phase: number): PhaseMark => (at < 0 ? 'idle' : phase < at ? 'complete' : phase === at ? 'active' : 'idle');
  return [mark(0), mark(1), mark(2)];
}

export function completion(subtasks: readonly SubTask[]): { completed: number; total: number; percent: number } {
  const total = subtasks.length;
  const completed = subtasks.filter((s) => s.status === 'done' || s.status === 'failed').length;
  return { completed, total, percent: total ? Math.round((completed / total) * 100) : 0 };
}

