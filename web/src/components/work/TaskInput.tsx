// The task and its context, with the run and clear buttons; Ctrl/⌘+Enter runs from the task field.
import { useState, type KeyboardEvent } from 'react';
import { PlayIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import './task-input.css';

interface TaskInputProps {
  running: boolean;
  // A run is shown that the clear button may take away.
  clearable: boolean;
  onRun: (task: string, context: string) => void;
  onClear: () => void;
}

export function TaskInput({ running, clearable, onRun, onClear }: TaskInputProps) {
  const [task, setTask] = useState('');
  const [context, setContext] = useState('');

  const onTaskKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || !(event.metaKey || event.ctrlKey)) return;
    event.preventDefault();
    onRun(task, context);
  };

  return (
    <section className="work-input">
      <textarea
        className="pelkin-field work-input__task"
        rows={3}
        value={task}
        disabled={running}
        placeholder="输入一个复杂任务，例如：调研竞品并生成一份带图表的市场分析报告…"
        onChange={(e) => setTask(e.target.value)}
        onKeyDown={onTaskKey}
      />
      <div className="work-input__row">
        <input
          className="pelkin-field work-input__context"
          value={context}
          disabled={running}
          placeholder="可选：附加上下文 / 文件路径 / 背景信息"
          onChange={(e) => setContext(e.target.value)}
        />
        {clearable && !running && (
          <button type="button" className="work-input__clear" title="清空当前任务" onClick={onClear}>
            清空
          </button>
        )}
        <button type="button" className="pelkin-primary-btn work-input__run" disabled={running || !task.trim()} onClick={() => onRun(task, context)}>
          {running ? (
            <>
              <Spinner />
              执行中
            </>
          ) : (
            <>
              <PlayIcon size={14} />
              运行
            </>
          )}
        </button>
      </div>
      <p className="work-input__hint">⌘/Ctrl + Enter 快速运行 · 主模型编排子模型并行执行</p>
    </section>
  );
}
