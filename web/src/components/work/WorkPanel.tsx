// The Work view: one task handed to a master model, followed live over the web service's socket.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { isImageAddress } from '../../lib/image-address';
import { textOf } from '../../lib/failure-text';
import { isAbort } from '../../lib/service-fetch';
import {
  CheckIcon,
  CloseIcon,
  CodeIcon,
  EditIcon,
  FileIcon,
  ImageIcon,
  LayersIcon,
  PlayIcon,
  SearchIcon,
  TerminalIcon,
  type IconComponent,
} from '../icons/Icons';
import { ErrorBanner } from '../ui/ErrorBanner';
import { Spinner } from '../ui/Spinner';
import { applyFrame, parseFrame } from './frames';
import { renderMarkdown } from './markdown';
import { completion, phaseState, reconnectDelay } from './progress';
import { progressSocketUrl, requestRun } from './service';
import {
  CONN_LABELS,
  PHASES,
  STATUS_LABELS,
  TYPE_LABELS,
  type ConnStatus,
  type SubTask,
  type WorkPanelProps,
  type WorkTaskState,
} from './types';

export type { SubTask, SubTaskStatus, SubTaskType, WorkPanelProps, WorkStatus, WorkTaskState } from './types';

const TYPE_ICONS: Record<string, IconComponent> = {
  code: CodeIcon,
  image: ImageIcon,
  search: SearchIcon,
  file: FileIcon,
  text: EditIcon,
  terminal: TerminalIcon,
};

const PHASE_BOX: Partial<Record<WorkTaskState['status'], string>> = {
  pending: '正在提交任务...',
  analyzing: '主模型正在分析并拆解任务...',
  aggregating: '主模型正在汇总结果...',
};

const MAX_RETRIES_TEXT = '实时连接断开，已达到最大重试次数。';


// What socket callbacks and timers read, so they never act on values of an earlier render.
interface Live {
  socket: WebSocket | null;
  timer: ReturnType<typeof setTimeout> | undefined;
  attempts: number;
  taskId: string;
  running: boolean;
  unmounted: boolean;
  state: WorkTaskState | null;
  request: AbortController | null;
  onResult: WorkPanelProps['onResult'];
}

export function WorkPanel({ model, onResult, className }: WorkPanelProps) {
  const [task, setTask] = useState('');
  const [context, setContext] = useState('');
  const [state, setShownState] = useState<WorkTaskState | null>(null);
  const [running, setShownRunning] = useState(false);
  const [conn, setShownConn] = useState<ConnStatus>('idle');
  const live = useRef<Live>({
    socket: null,
    timer: undefined,
    attempts: 0,
    taskId: '',
    running: false,
    unmounted: false,
    state: null,
    request: null,
    onResult,
  }).current;
  live.onResult = onResult;

  const setState = (next: WorkTaskState | null) => {
    live.state = next;
    if (!live.unmounted) setShownState(next);
  };
  const setRunning = (next: boolean) => {
    live.running = next;
    if (!live.unmounted) setShownRunning(next);
  };
  const setConn = (next: ConnStatus) => {
    if (!live.unmounted) setShownConn(next);
  };

  // Handlers go first, so the closing socket starts no reconnect.
  const dropSocket = () => {
    const socket = live.socket;
    live.socket = null;
    if (socket) {
      socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null;
      socket.close();
    }
    clearTimeout(live.timer);
    live.timer = undefined;
  };

  const endRun = () => {
    setRunning(false);
    dropSocket();
    setConn('closed');
  };

  const failRun = (text: string) => {
    if (live.state) setState({ ...live.state, status: 'failed', error: text });
    endRun();
  };

  const scheduleReconnect = () => {
    const delay = reconnectDelay(live.attempts);
    if (delay === null) {
      failRun(MAX_RETRIES_TEXT);
      return;
    }
    live.attempts += 1;
    live.timer = setTimeout(() => {
      live.timer = undefined;
      if (!live.unmounted && live.running) openSocket(live.taskId);
    }, delay);
  };

  const socketClosed = () => {
    live.socket = null;
    if (live.unmounted) return;
    if (live.running) {
      setConn('reconnecting');
      scheduleReconnect();
    } else {
      setConn('closed');
    }
  };

  const frameArrived = (data: unknown) => {
    const frame = parseFrame(data);
    if (!frame || !live.state) return;
    const { state: next, end } = applyFrame(live.state, frame);
    setState(next);
    if (!end) return;
    endRun();
    if (end === 'done') live.onResult?.(next.result ?? '');
  };

  const openSocket = (taskId: string) => {
    setConn('connecting');
    let socket: WebSocket;
    try {
      socket = new WebSocket(progressSocketUrl(taskId));
    } catch {
      socketClosed();
      return;
    }
    live.socket = socket;
    socket.onopen = () => {
      live.attempts = 0;
      setConn('open');
    };
    socket.onmessage = (event) => frameArrived(event.data);
    socket.onclose = socketClosed;
  };

  const start = async () => {
    const trimmed = task.trim();
    if (!trimmed || live.running) return;
    dropSocket();
    live.attempts = 0;
    setRunning(true);
    setConn('connecting');
    setState({ id: '', task: trimmed, status: 'pending', subtasks: [] });
    const controller = new AbortController();
    live.request = controller;
    try {
      const started = await requestRun(trimmed, model, context, controller.signal);
      if (controller.signal.aborted) return;
      if (!started.ok) {
        failRun(started.error);
        return;
      }
      const id = started.taskId;
      live.taskId = id;
      if (live.state) setState({ ...live.state, id, status: 'analyzing' });
      openSocket(id);
    } catch (error) {
      if (controller.signal.aborted || isAbort(error)) return;
      failRun(textOf(error, '请求失败'));
    } finally {
      if (live.request === controller) live.request = null;
    }
  };

  const reset = () => {
    dropSocket();
    live.attempts = 0;
    live.taskId = '';
    setState(null);
    setConn('idle');
  };

  useEffect(() => {
    live.unmounted = false;
    return () => {
      live.unmounted = true;
      live.request?.abort();
      live.request = null;
      dropSocket();
    };
    // Mount and unmount only; everything it touches is in `live`.
  }, []);

  const onTaskKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || !(event.metaKey || event.ctrlKey)) return;
    event.preventDefault();
    void start();
  };

  const status = state?.status;
  const marks = status ? phaseState(status) : null;
  const progress = completion(state?.subtasks ?? []);
  const showCards = !!state && state.subtasks.length > 0 && status !== 'pending' && status !== 'analyzing';
  const phaseBox = status ? PHASE_BOX[status] : undefined;
  // Rendered once per result, not on every frame or keystroke that re-renders the view.
  const resultText = state?.result;
  const renderedResult = useMemo(() => (resultText ? renderMarkdown(resultText) : null), [resultText]);

  return (
    <div className={`work-panel${className ? ` ${className}` : ''}`}>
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

      <section className="work-input">
        <textarea
          className="work-input__task"
          rows={3}
          value={task}
          disabled={running}
          placeholder="输入一个复杂任务，例如：调研竞品并生成一份带图表的市场分析报告…"
          onChange={(e) => setTask(e.target.value)}
          onKeyDown={onTaskKey}
        />
        <div className="work-input__row">
          <input
            className="work-input__context"
            value={context}
            disabled={running}
            placeholder="可选：附加上下文 / 文件路径 / 背景信息"
            onChange={(e) => setContext(e.target.value)}
          />
          {state && !running && (
            <button type="button" className="work-input__clear" title="清空当前任务" onClick={reset}>
              清空
            </button>
          )}
          <button
            type="button"
            className="work-input__run"
            disabled={running || !task.trim()}
            onClick={() => void start()}
          >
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

      {state && marks && (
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
              {state.subtasks.map((sub) => (
                <SubTaskCard key={sub.id} sub={sub} />
              ))}
            </div>
          )}
        </section>
      )}

      {status === 'failed' && <ErrorBanner name="work-error" title="任务执行失败" text={state?.error || '未知错误'} />}

      {status === 'done' && (
        <section className="work-result">
          <h3 className="work-result__head">
            <span className="work-result__check">
              <CheckIcon size={14} />
            </span>
            任务完成
          </h3>
          <div className="work-result__body work-md">
            {renderedResult ?? <p>任务已完成，但没有返回结果内容。</p>}
          </div>
        </section>
      )}
    </div>
  );
}

function SubTaskStatusIcon({ status }: { status: SubTask['status'] }) {
  if (status === 'running') return <Spinner />;
  if (status === 'done') return <CheckIcon size={12} />;
  if (status === 'failed') return <CloseIcon size={12} />;
  return <span className="work-card__pending-dot" />;
}

function SubTaskCard({ sub }: { sub: SubTask }) {
  const Icon = TYPE_ICONS[sub.type] ?? CodeIcon;
  const typeLabel = (TYPE_LABELS as Record<string, string | undefined>)[sub.type];
  const statusLabel = (STATUS_LABELS as Record<string, string | undefined>)[sub.status];
  return (
    <article className={`work-card work-card--${sub.status}`} data-subtask-id={sub.id}>
      <div className="work-card__head">
        <span className={`work-card__icon work-card__icon--${sub.type}`}>
          <Icon size={14} />
        </span>
        {typeLabel && <span className="work-card__type">{typeLabel}</span>}
        <span className="work-card__model" title={sub.model}>
          {sub.model}
        </span>
        <span className="work-card__status">
          <SubTaskStatusIcon status={sub.status} />
          {statusLabel}
        </span>
      </div>
      <p className="work-card__desc">{sub.description}</p>
      {sub.status === 'running' && (
        <div className="work-card__running">
          <Spinner />
          执行中...
        </div>
      )}
      {sub.status === 'done' && (
        <>
          {isImageAddress(sub.imageUrl) && <img className="work-card__image" src={sub.imageUrl} alt={sub.description} loading="lazy" />}
          {sub.result && <pre className="work-card__result">{sub.result}</pre>}
        </>
      )}
      {sub.status === 'failed' && sub.error && <p className="work-card__error">{sub.error}</p>}
    </article>
  );
}
