// The status bar: the project, the active file's language, cursor and unsaved mark, and the
// terminal's toggle.
import { FolderIcon } from '../icons/Icons';
import type { Cursor } from './editor-props';
import './status-bar.css';
import type { OpenTab } from './tabs';

interface StatusBarProps {
  tab: OpenTab | null;
  cursor: Cursor;
  terminalShown: boolean;
  onToggleTerminal: () => void;
}

export function StatusBar({ tab, cursor, terminalShown, onToggleTerminal }: StatusBarProps) {
  return (
    <div className="code-status">
      <div className="code-status__left">
        <span className="code-status__item">
          <FolderIcon size={12} />
          pelkin-demo
        </span>
        {tab && (
          <>
            <span className="code-status__item">{tab.language}</span>
            <span className="code-status__item">
              Ln {cursor.line}, Col {cursor.column}
            </span>
            {tab.dirty && <span className="code-status__item code-status__unsaved">未保存</span>}
          </>
        )}
      </div>
      <div className="code-status__right">
        <button type="button" className="code-status__toggle" onClick={onToggleTerminal}>
          {terminalShown ? '隐藏终端' : '显示终端'}
        </button>
        <span className="code-status__item">UTF-8</span>
        <span className="code-status__item">🌙 Dark</span>
      </div>
    </div>
  );
}
