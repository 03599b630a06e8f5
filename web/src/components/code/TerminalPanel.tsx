// The terminal panel: resize strip, header, and the widget, which lives while the panel is shown.
import '@xterm/xterm/css/xterm.css';
import { useEffect, useRef, type MouseEvent } from 'react';
import { CloseIcon, RefreshIcon, TerminalIcon } from '../icons/Icons';
import { TerminalSession } from './terminal-session';
import type { CommandResult } from './terminal-text';
import './terminal.css';

interface TerminalPanelProps {
  height: number;
  history: string[];
  run: (line: string) => CommandResult;
  onSession: (session: TerminalSession | null) => void;
  onResizeStart: (event: MouseEvent) => void;
  onClose: () => void;
}

export function TerminalPanel({ height, history, run, onSession, onResizeStart, onClose }: TerminalPanelProps) {
  const body = useRef<HTMLDivElement>(null);
  const session = useRef<TerminalSession | null>(null);

  useEffect(() => {
    if (!body.current) return undefined;
    const created = new TerminalSession(body.current, history, run);
    session.current = created;
    onSession(created);
    return () => {
      onSession(null);
      session.current = null;
      created.dispose();
    };
    // One widget per showing of the panel; `run` and `onSession` are stable.
  }, [history, run, onSession]);

  return (
    <div className="code-terminal" style={{ height }}>
      <div className="code-terminal__resize" onMouseDown={onResizeStart} />
      <div className="code-terminal__header">
        <span className="code-terminal__tab">
          <TerminalIcon size={14} />
          终端
        </span>
        <div className="code-terminal__actions">
          <button type="button" className="code-terminal__btn" title="清屏" onClick={() => session.current?.clear()}>
            <RefreshIcon size={14} />
          </button>
          <button type="button" className="code-terminal__btn" title="关闭终端" onClick={onClose}>
            <CloseIcon size={14} />
          </button>
        </div>
      </div>
      <div className="code-terminal__body" ref={body} />
    </div>
  );
}
