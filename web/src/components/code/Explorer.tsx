// The side bar: its actions, the project's file tree and the field that names a new entry.
import type { MouseEvent } from 'react';
import { PlusIcon, RefreshIcon } from '../icons/Icons';
import './explorer.css';
import type { FileNode } from './file-tree';
import { FileTree } from './FileTree';
import type { NameField, Workspace, WorkspaceAction } from './workspace';

interface ExplorerProps {
  workspace: Workspace;
  dispatch: (action: WorkspaceAction) => void;
  onRefresh: () => void;
  onMenu: (event: MouseEvent, node: FileNode) => void;
}

export function Explorer({ workspace, dispatch, onRefresh, onMenu }: ExplorerProps) {
  return (
    <aside className="code-sidebar">
      <div className="code-sidebar__header">
        <span>资源管理器</span>
        <div className="code-sidebar__actions">
          <button
            type="button"
            className="code-sidebar__btn"
            title="新建文件"
            onClick={() => dispatch({ type: 'start-naming', parent: null, folder: false })}
          >
            <PlusIcon size={14} />
          </button>
          <button type="button" className="code-sidebar__btn" title="刷新" onClick={onRefresh}>
            <RefreshIcon size={14} />
          </button>
        </div>
      </div>
      <div className="code-sidebar__project">PELKIN-DEMO</div>
      <div className="file-tree">
        <FileTree
          nodes={workspace.tree}
          expanded={workspace.expanded}
          highlighted={workspace.highlighted}
          onOpen={(node) => dispatch({ type: 'open', node })}
          onToggle={(path) => dispatch({ type: 'toggle-folder', path })}
          onMenu={onMenu}
        />
      </div>
      {workspace.nameField && <NameInput field={workspace.nameField} dispatch={dispatch} />}
    </aside>
  );
}

// Enter or leaving the field confirms the name, Escape drops it.
function NameInput({ field, dispatch }: { field: NameField; dispatch: (action: WorkspaceAction) => void }) {
  return (
    <div className="code-name">
      <input
        className="code-name__input"
        autoFocus
        placeholder={field.folder ? '文件夹名称' : '文件名称'}
        value={field.text}
        onChange={(e) => dispatch({ type: 'name-text', text: e.target.value })}
        onBlur={() => dispatch({ type: 'confirm-name' })}
        onKeyDown={(e) => {
          if (e.key === 'Enter') dispatch({ type: 'confirm-name' });
          else if (e.key === 'Escape') dispatch({ type: 'cancel-name' });
        }}
      />
      {field.error && <div className="code-name__error">{field.error}</div>}
    </div>
  );
}
