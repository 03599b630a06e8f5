// The code editor view: the sample project's tree, tabs, the Monaco editor, a simulated terminal
// and a status bar, all in memory for the visit.
import { useCallback, useMemo, useState, type MouseEvent } from 'react';
import { useLiveState } from '../../lib/use-live-state';
import { ActivityBar } from './ActivityBar';
import './code.css';
import type { Cursor } from './editor-props';
import { EditorPane } from './EditorPane';
import { Explorer } from './Explorer';
import type { FileNode } from './file-tree';
import { StatusBar } from './StatusBar';
import { TabStrip } from './TabStrip';
import { TerminalPanel } from './TerminalPanel';
import { runCommand, runFile, runHeader } from './terminal-text';
import { TreeMenu, type MenuPlace } from './TreeMenu';
import { useTerminalDock } from './use-terminal-dock';
import { activeTabOf, START_WORKSPACE, workspaceStep, type WorkspaceAction } from './workspace';

export function CodeEditor() {
  const [workspace, workspaceRef, updateWorkspace] = useLiveState(START_WORKSPACE);
  const [cursor, setCursor] = useState<Cursor>({ line: 1, column: 1 });
  const [menu, setMenu] = useState<MenuPlace | null>(null);
  const dock = useTerminalDock();
  const { print } = dock;
  // The same list while only the tabs' texts change, so typing does not touch the editor's models.
  const pathList = workspace.tabs.map((t) => t.path).join('\n');
  const openPaths = useMemo(() => (pathList ? pathList.split('\n') : []), [pathList]);

  const dispatch = useCallback(
    (action: WorkspaceAction) => updateWorkspace((current) => workspaceStep(current, action)),
    [updateWorkspace],
  );

  const run = useCallback((line: string) => runCommand(line, workspaceRef.current.tree, new Date()), [workspaceRef]);

  const save = useCallback(() => {
    const tab = activeTabOf(workspaceRef.current);
    if (!tab) return;
    dispatch({ type: 'save', path: tab.path });
    print([`Saved: ${tab.path}`]);
  }, [workspaceRef, dispatch, print]);

  const onChange = useCallback(
    (text: string | undefined) => {
      const path = workspaceRef.current.active;
      if (path !== null && text !== undefined) dispatch({ type: 'edit', path, text });
    },
    [workspaceRef, dispatch],
  );

  const remove = (node: FileNode) => {
    dispatch({ type: 'remove', path: node.path });
    print([`Deleted: ${node.path}`]);
  };

  // The file runs as it reads when the output is printed.
  const runActive = () => {
    const path = workspaceRef.current.active;
    if (path === null) return;
    dock.showAndPrint(() => {
      const tab = workspaceRef.current.tabs.find((t) => t.path === path);
      return tab ? [...runHeader(tab.name), ...runFile(tab.language, tab.content), ''] : null;
    });
  };

  const openMenu = useCallback((event: MouseEvent, node: FileNode) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, node });
  }, []);
  const closeMenu = useCallback(() => setMenu(null), []);

  const activeTab = activeTabOf(workspace);

  return (
    <div className="code-editor">
      <ActivityBar />
      <Explorer workspace={workspace} dispatch={dispatch} onRefresh={() => print(['Refreshed file tree'])} onMenu={openMenu} />

      <div className="code-main">
        <TabStrip
          tabs={workspace.tabs}
          activeTab={activeTab}
          onActivate={(path) => dispatch({ type: 'activate', path })}
          onClose={(path) => dispatch({ type: 'close', path })}
          onRun={runActive}
          onSave={save}
        />
        <EditorPane tab={activeTab} openPaths={openPaths} onChange={onChange} onSave={save} onCursor={setCursor} />
        {dock.shown && (
          <TerminalPanel
            height={dock.height}
            history={dock.history}
            run={run}
            onSession={dock.onSession}
            onResizeStart={dock.startResize}
            onClose={dock.hide}
          />
        )}
        <StatusBar tab={activeTab} cursor={cursor} terminalShown={dock.shown} onToggleTerminal={dock.toggle} />
      </div>

      {menu && (
        <TreeMenu
          menu={menu}
          onClose={closeMenu}
          onNew={(parent, folder) => dispatch({ type: 'start-naming', parent, folder })}
          onDelete={remove}
        />
      )}
    </div>
  );
}
