// The run's progress: the phase stepper, the waiting box or the sub-task bar, and the sub-task cards.
import { CheckIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { completion, phaseState } from './progress';
import { SubTaskCard } from './SubTaskCard';
import { PHASES, type WorkTaskState } from './types';
import './run-progress.css';

const PHASE_BOX: Partial<Record<WorkTaskState['status'], string>> = {
  pending: '正在提交任务...',
  analyzing: '主模型正在分析并拆解任务...',
  aggregating: '主模型正在汇总结果...',
};

export function RunProgress({ state }: { state: WorkTaskState }) {
  const { status, subtasks } = state;
  const marks = phaseState(status);
  const progress = completion(subtasks);
  const showCards = subtasks.length > 0 && status !== 'pending' && status !== 'analyzing';
  const phaseBox = PHASE_BOX[status];
  return (
    <section className="work-progress">
      <ol className="work-stepper">
        {PHASES.map((phase, n) => (
          <li key={phase.key} className={`work-step work-step--${marks[n]}`}>
            <span className="work-step__dot">
              {marks[n] === 'complete' ? <CheckIcon size={14} /> : marks[n] === 'active' ? <Spinner /> : n + 1}
            </span>
            <span className="work-step__label">{phase.label}</span>
            {n < PHASES.length - 1 && (
              <span className={`work-step__line${marks[n] === 'complete' ? ' work-step__line--complete' : ''}`} />
            )}
          </li>
        ))}
      </ol>
      {phaseBox && (
        <div className="work-phase">
          <Spinner />
          {phaseBox}
        </div>
      )}
      {status === 'executing' && (
        <div className="work-bar">
          <div className="work-bar__track">
            <div className="work-bar__fill" style={{ width: `${progress.percent}%` }} />
          </div>
          <span className="work-bar__text">
            {progress.completed}/{progress.total} 子任务完成 · {progress.percent}%
          </span>
        </div>
      )}
      {showCards && (
        <div className="work-grid">
          {subtasks.map((sub) => (
            <SubTaskCard key={sub.id} sub={sub} />
          ))}
        </div>
      )}
    </section>
  );
}
