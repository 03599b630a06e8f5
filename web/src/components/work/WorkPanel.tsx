// The Work view: one task handed to a master model, followed live over the web service's socket.
import { LayersIcon } from '../icons/Icons';
import { RunOutcome } from './RunOutcome';
import { RunProgress } from './RunProgress';
import { TaskInput } from './TaskInput';
import { CONN_LABELS, type WorkPanelProps } from './types';
import { useWorkRun } from './use-work-run';
import './work.css';

export type { SubTask, SubTaskStatus, SubTaskType, WorkPanelProps, WorkStatus, WorkTaskState } from './types';

export function WorkPanel({ model, onResult, className }: WorkPanelProps) {
  const { run, start, reset } = useWorkRun(onResult);
  const { conn, running, state } = run;

  return (
    <div className={`pelkin-view-panel work-panel${className ? ` ${className}` : ''}`}>
      <header className="work-header">
        <div className="work-header__logo">
          <LayersIcon size={18} />
        </div>
        <h2 className="work-header__title">Work 模式</h2>
        <span className="work-badge work-badge--model" title={`主模型：${model}`}>
          主模型 · {model}
        </span>
        <span className={`work-badge work-conn work-conn--${conn}`}>
          <span className="work-conn__dot" />
          {CONN_LABELS[conn]}
        </span>
      </header>

      <TaskInput running={running} clearable={!!state} onRun={(task, context) => start({ task, model, context })} onClear={reset} />

      {state && <RunProgress state={state} />}
      {state && <RunOutcome state={state} />}
    </div>
  );
}
