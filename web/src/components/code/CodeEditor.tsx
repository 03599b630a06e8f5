// The code editor view: the sample project's tree, tabs, the Monaco editor, a simulated terminal
// and a status bar, all in memory for the visit.
import Editor, { type Monaco, type OnMount } from '@monaco-editor/react';
import '@xterm/xterm/css/xterm.css';
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { useLiveState } from '../../lib/use-live-state';
import { usePressOutside } from '../../lib/use-press-outside';
import {
  CloseIcon,
  ExplorerIcon,
  FileIcon,
  FolderIcon,
  getFileTypeIcon,
  GitIcon,
  PlayIcon,
  PlusIcon,
  RefreshIcon,
  SearchIcon,
} from '../icons/Icons';
import { EDITOR_OPTIONS, PELKIN_DARK, THEME_NAME } from './appearance';
import './code.css';
import { DEMO_FILES } from './demo-files';
import { addNode, removeNode, setContent, type FileNode } from './file-tree';
import { FileTree } from './FileTree';
import { monaco } from './monaco-runtime';
import { closeTab, editTab, markSaved, openTab, type OpenTab } from './tabs';
import { TerminalPanel } from './TerminalPanel';
import type { TerminalSession } from './terminal-session';
import { runCommand, runFile, runHeader } from './terminal-text';
import { Welcome } from './Welcome';

// Editor models are named by the file's path under this root; they live while their tab is open.
const MODEL_ROOT = 'file:///pelkin-demo/';
const MIN_TERMINAL = 80;
const MAX_TERMINAL = 500;

interface NameField {
  parent: string | null;
  folder: boolean;
  text: string;
  error: string | null;
}

interface Menu {
  x: number;
  y: number;
  node: FileNode;
}

const ACTIVITIES = [
  { title: '资源管理器', Icon: ExplorerIcon },
  { title: '搜索', Icon: SearchIcon },
  { title: 'Git', Icon: GitIcon },
];

const defineTheme = (m: Monaco) => m.editor.defineTheme(THEME_NAME, PELKIN_DARK);

function disposeModels(keep: (path: string) => boolean) {
  for (const model of monaco.editor.getModels()) {
    const uri = model.uri.toString(true);
    if (uri.startsWith(MODEL_ROOT) && !keep(uri.slice(MODEL_ROOT.length))) model.dispose();
  }
}

export function CodeEditor() {
  const [tree, treeRef, updateTree] = useLiveState<FileNode[]>([...DEMO_FILES]);
  const [tabs, tabsRef, updateTabs] = useLiveState<OpenTab[]>([]);
  const [active, activeRef, updateActive] = useLiveState<string | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set(['src']));
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [terminalShown, setTerminalShown] = useState(true);
  const [terminalHeight, setTerminalHeight] = useState(200);
  const [cursor, setCursor] = useState({ line: 1, column: 1 });
  const [nameField, nameFieldRef, updateNameField] = useLiveState<NameField | null>(null);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [history] = useState<string[]>(() => []);
  const session = useRef<TerminalSession | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const endDrag = useRef<(() => void) | null>(null);

  const later = useCallback((ms: number, work: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      work();
    }, ms);
    timers.current.add(timer);
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      endDrag.current?.();
      disposeModels(() => false);
    };
  }, []);

  useEffect(() => disposeModels((path) => tabs.some((t) => t.path === path)), [tabs]);

  const menuArea = useRef<HTMLDivElement>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  usePressOutside(menuArea, menu !== null, closeMenu);

  const print = useCallback((line: string) => session.current?.print([line]), []);
  const onSession = useCallback((s: TerminalSession | null) => (session.current = s), []);
  const run = useCallback((line: string) => runCommand(line, treeRef.current, new Date()), [treeRef]);

  const activate = (path: string) => {
    updateActive(() => path);
    setHighlighted(path);
  };

  const open = (node: FileNode) => {
    updateTabs((current) => openTab(current, node));
    activate(node.path);
  };

  const save = useCallback(() => {
    const tab = tabsRef.current.find((t) => t.path === activeRef.current);
    if (!tab) return;
    updateTree((current) => setContent(current, tab.path, tab.content));
    updateTabs((current) => markSaved(current, tab.path));
    print(`Saved: ${tab.path}`);
  }, [tabsRef, activeRef, updateTree, updateTabs, print]);

  const onChange = useCallback(
    (text: string | undefined) => {
      const path = activeRef.current;
      if (path !== null && text !== undefined) updateTabs((current) => editTab(current, path, text));
    },
    [activeRef, updateTabs],
  );

  const onMount: OnMount = useCallback(
    (editor, m) => {
      editor.onDidChangeCursorPosition(({ position }) => setCursor({ line: position.lineNumber, column: position.column }));
      editor.addCommand(m.KeyMod.CtrlCmd | m.KeyCode.KeyS, save);
    },
    [save],
  );

  const close = (path: string) => {
    const next = closeTab(tabsRef.current, path, activeRef.current);
    updateTabs(() => next.tabs);
    updateActive(() => next.active);
    if (highlighted === path) setHighlighted(null);
  };

  const remove = (node: FileNode) => {
    updateTree((current) => removeNode(current, node.path));
    updateTabs((current) => current.filter((t) => t.path !== node.path));
    if (activeRef.current === node.path) updateActive(() => null);
    if (highlighted === node.path) setHighlighted(null);
    print(`Deleted: ${node.path}`);
  };

  const startNaming = (parent: string | null, folder: boolean) => updateNameField(() => ({ parent, folder, text: '', error: null }));

  const confirmName = () => {
    const field = nameFieldRef.current;
    if (!field) return;
    const name = field.text.trim();
    if (name === '') {
      updateNameField(() => null);
      return;
    }
    const added = addNode(treeRef.current, field.parent, name, field.folder ? 'folder' : 'file');
    if ('error' in added) {
      updateNameField(() => ({ ...field, error: added.error }));
      return;
    }
    updateTree(() => added.tree);
    const parent = field.parent;
    if (parent !== null) setExpanded((current) => new Set(current).add(parent));
    updateNameField(() => null);
  };

  const toggleFolder = (path: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  const openMenu = (event: MouseEvent, node: FileNode) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, node });
  };

  const runActive = () => {
    const path = activeRef.current;
    if (path === null) return;
    setTerminalShown(true);
    later(200, () => {
      const tab = tabsRef.current.find((t) => t.path === path);
      if (!tab) return;
      session.current?.print([...runHeader(tab.name), ...runFile(tab.language, tab.content), '']);
    });
  };

  const startResize = (event: MouseEvent) => {
    event.preventDefault();
    const startY = event.clientY;
    const startHeight = terminalHeight;
    const move = (e: globalThis.MouseEvent) =>
      setTerminalHeight(Math.min(MAX_TERMINAL, Math.max(MIN_TERMINAL, startHeight + (startY - e.clientY))));
    const stop = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
      endDrag.current = null;
    };
    const up = () => {
      stop();
      later(100, () => session.current?.fit());
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
    endDrag.current = stop;
  };

  const activeTab = tabs.find((t) => t.path === active) ?? null;

  return (
    <div className="code-editor">
      <div className="code-activity">
        {ACTIVITIES.map(({ title, Icon }, i) => (
          <button key={title} type="button" title={title} className={`code-activity__btn${i === 0 ? ' code-activity__btn--active' : ''}`}>
            <Icon size={22} />
          </button>
        ))}
      </div>

      <aside className="code-sidebar">
        <div className="code-sidebar__header">
          <span>资源管理器</span>
          <div className="code-sidebar__actions">
            <button type="button" className="code-sidebar__btn" title="新建文件" onClick={() => startNaming(null, false)}>
              <PlusIcon size={14} />
            </button>
            <button type="button" className="code-sidebar__btn" title="刷新" onClick={() => print('Refreshed file tree')}>
              <RefreshIcon size={14} />
            </button>
          </div>
        </div>
        <div className="code-sidebar__project">PELKIN-DEMO</div>
        <div className="file-tree">
          <FileTree
            nodes={tree}
            expanded={expanded}
            highlighted={highlighted}
            onOpen={open}
            onToggle={toggleFolder}
            onMenu={openMenu}
          />
        </div>
        {nameField && (
          <div className="code-name">
            <input
              className="code-name__input"
              autoFocus
              placeholder={nameField.folder ? '文件夹名称' : '文件名称'}
              value={nameField.text}
              onChange={(e) => updateNameField((f) => f && { ...f, text: e.target.value, error: null })}
              onBlur={confirmName}
              onKeyDown={(e) => {
                if (e.key === 'Enter') confirmName();
                else if (e.key === 'Escape') updateNameField(() => null);
              }}
            />
            {nameField.error && <div className="code-name__error">{nameField.error}</div>}
          </div>
        )}
      </aside>

      <div className="code-main">
        <div className="code-tabs">
          {tabs.length === 0 ? (
            <span className="code-tabs__empty">点击左侧文件树打开文件</span>
          ) : (
            tabs.map((tab) => {
              const TypeIcon = getFileTypeIcon(tab.name);
              return (
                <div
                  key={tab.path}
                  className={`code-tab${tab.path === active ? ' code-tab--active' : ''}`}
                  data-path={tab.path}
                  onClick={() => activate(tab.path)}
                >
                  <TypeIcon size={14} />
                  <span className="code-tab__name">{tab.name}</span>
                  {tab.dirty && <span className="code-tab__dirty" />}
                  <button
                    type="button"
                    className="code-tab__close"
                    onClick={(e) => {
                      e.stopPropagation();
                      close(tab.path);
                    }}
                  >
                    <CloseIcon size={12} />
                  </button>
                </div>
              );
            })
          )}
          {activeTab && (
            <div className="code-tabs__tools">
              <button type="button" className="code-tabs__tool" title="运行" onClick={runActive}>
                <PlayIcon size={14} />
              </button>
              <button type="button" className="code-tabs__tool" title="保存 (Ctrl+S)" onClick={save}>
                <FileIcon size={14} />
              </button>
            </div>
          )}
        </div>

        <div className="code-editor__area">
          {activeTab ? (
            // The model holds the text; the tab only follows it. Handed back as `value`, a render's
            // text would be written over keys typed after it before its effect ran.
            <Editor
              path={MODEL_ROOT + activeTab.path}
              defaultValue={activeTab.content}
              language={activeTab.language}
              theme={THEME_NAME}
              options={EDITOR_OPTIONS}
              beforeMount={defineTheme}
              onMount={onMount}
              onChange={onChange}
            />
          ) : (
            <Welcome />
          )}
        </div>

        {terminalShown && (
          <TerminalPanel
            height={terminalHeight}
            history={history}
            run={run}
            onSession={onSession}
            onResizeStart={startResize}
            onClose={() => setTerminalShown(false)}
          />
        )}

        <div className="code-status">
          <div className="code-status__left">
            <span className="code-status__item">
              <FolderIcon size={12} />
              pelkin-demo
            </span>
            {activeTab && (
              <>
                <span className="code-status__item">{activeTab.language}</span>
                <span className="code-status__item">
                  Ln {cursor.line}, Col {cursor.column}
                </span>
                {activeTab.dirty && <span className="code-status__item code-status__unsaved">未保存</span>}
              </>
            )}
          </div>
          <div className="code-status__right">
            <button type="button" className="code-status__toggle" onClick={() => setTerminalShown((shown) => !shown)}>
              {terminalShown ? '隐藏终端' : '显示终端'}
            </button>
            <span className="code-status__item">UTF-8</span>
            <span className="code-status__item">🌙 Dark</span>
          </div>
        </div>
      </div>

      {menu && (
        // A choice closes the menu once its own handler has run.
        <div className="code-menu" ref={menuArea} style={{ left: menu.x, top: menu.y }} onClick={closeMenu}>
          {menu.node.type === 'folder' ? (
            <>
              <button type="button" className="code-menu__item" onClick={() => startNaming(menu.node.path, false)}>
                新建文件
              </button>
              <button type="button" className="code-menu__item" onClick={() => startNaming(menu.node.path, true)}>
                新建文件夹
              </button>
            </>
          ) : (
            <button type="button" className="code-menu__item" onClick={() => remove(menu.node)}>
              删除
            </button>
          )}
        </div>
      )}
    </div>
  );
}

