// The editor's workspace: the project tree, the open tabs, the active and the marked entry, the
// open folders and the field naming a new entry. Each change is one pure step of the whole, so
// those that touch several parts (removing, closing, confirming a name) change them together.
import { DEMO_FILES } from './demo-files';
import { addNode, removeNode, setContent, type FileNode } from './file-tree';
import { closeTab, editTab, markSaved, openTab, type OpenTab } from './tabs';

export interface NameField {
  // The folder the new entry goes into; null: the top level.
  parent: string | null;
  folder: boolean;
  text: string;
  error: string | null;
}

export interface Workspace {
  tree: FileNode[];
  tabs: OpenTab[];
  active: string | null;
  // The tree row marked as chosen.
  highlighted: string | null;
  expanded: ReadonlySet<string>;
  nameField: NameField | null;
}

export const START_WORKSPACE: Workspace = {
  tree: [...DEMO_FILES],
  tabs: [],
  active: null,
  highlighted: null,
  expanded: new Set(['src']),
  nameField: null,
};

export type WorkspaceAction =
  | { type: 'open'; node: FileNode }
  | { type: 'activate'; path: string }
  | { type: 'edit'; path: string; text: string }
  // The tab's text becomes the file's.
  | { type: 'save'; path: string }
  | { type: 'close'; path: string }
  | { type: 'remove'; path: string }
  | { type: 'toggle-folder'; path: string }
  | { type: 'start-naming'; parent: string | null; folder: boolean }
  | { type: 'name-text'; text: string }
  // A blank name closes the field; a refused one stays in it with the reason.
  | { type: 'confirm-name' }
  | { type: 'cancel-name' };

export const activeTabOf = (workspace: Workspace): OpenTab | null =>
  workspace.tabs.find((t) => t.path === workspace.active) ?? null;

const unmarked = (highlighted: string | null, path: string) => (highlighted === path ? null : highlighted);

function confirmName(workspace: Workspace): Workspace {
  const field = workspace.nameField;
  if (!field) return workspace;
  const name = field.text.trim();
  if (name === '') return { ...workspace, nameField: null };
  const added = addNode(workspace.tree, field.parent, name, field.folder ? 'folder' : 'file');
  if ('error' in added) return { ...workspace, nameField: { ...field, error: added.error } };
  const expanded = field.parent === null ? workspace.expanded : new Set(workspace.expanded).add(field.parent);
  return { ...workspace, tree: added.tree, expanded, nameField: null };
}

export function workspaceStep(workspace: Workspace, action: WorkspaceAction): Workspace {
  switch (action.type) {
    case 'open':
      return { ...workspace, tabs: openTab(workspace.tabs, action.node), active: action.node.path, highlighted: action.node.path };
    case 'activate':
      return { ...workspace, active: action.path, highlighted: action.path };
    case 'edit':
      return { ...workspace, tabs: editTab(workspace.tabs, action.path, action.text) };
    case 'save': {
      const tab = workspace.tabs.find((t) => t.path === action.path);
      if (!tab) return workspace;
      return { ...workspace, tree: setContent(workspace.tree, tab.path, tab.content), tabs: markSaved(workspace.tabs, tab.path) };
    }
    case 'close': {
      const { tabs, active } = closeTab(workspace.tabs, action.path, workspace.active);
      return { ...workspace, tabs, active, highlighted: unmarked(workspace.highlighted, action.path) };
    }
    case 'remove':
      return {
        ...workspace,
        tree: removeNode(workspace.tree, action.path),
        tabs: workspace.tabs.filter((t) => t.path !== action.path),
        active: workspace.active === action.path ? null : workspace.active,
        highlighted: unmarked(workspace.highlighted, action.path),
      };
    case 'toggle-folder': {
      const expanded = new Set(workspace.expanded);
      if (!expanded.delete(action.path)) expanded.add(action.path);
      return { ...workspace, expanded };
    }
    case 'start-naming':
      return { ...workspace, nameField: { parent: action.parent, folder: action.folder, text: '', error: null } };
    case 'name-text':
      return workspace.nameField ? { ...workspace, nameField: { ...workspace.nameField, text: action.text, error: null } } : workspace;
    case 'confirm-name':
      return confirmName(workspace);
    case 'cancel-name':
      return { ...workspace, nameField: null };
  }
}
