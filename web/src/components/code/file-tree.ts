// The in-memory project: its records and the pure operations on the tree.
import { getLanguage } from './language';

export interface FileNode {
  name: string;
  // "/"-separated from the project root, without a leading "/".
  path: string;
  type: 'file' | 'folder';
  content?: string;
  children?: FileNode[];
  language?: string;
}

// Folders first, then files; names in the locale's collation order.
export function sortNodes(nodes: readonly FileNode[]): FileNode[] {
  return [...nodes].sort((a, b) =>
    a.type === b.type ? a.name.localeCompare(b.name) : a.type === 'folder' ? -1 : 1,
  );
}

export function findNode(nodes: readonly FileNode[], path: string): FileNode | undefined {
  for (const node of nodes) {
    if (node.path === path) return node;
    if (node.children && path.startsWith(`${node.path}/`)) {
      const found = findNode(node.children, path);
      if (found) return found;
    }
  }
  return undefined;
}

// The tree with the node at `path` replaced by what `change` makes of it (or removed on null).
function mapNode(nodes: readonly FileNode[], path: string, change: (node: FileNode) => FileNode | null): FileNode[] {
  const out: FileNode[] = [];
  for (const node of nodes) {
    if (node.path === path) {
      const next = change(node);
      if (next) out.push(next);
    } else if (node.children && path.startsWith(`${node.path}/`)) {
      out.push({ ...node, children: mapNode(node.children, path, change) });
    } else {
      out.push(node);
    }
  }
  return out;
}

export const setContent = (nodes: readonly FileNode[], path: string, content: string) =>
  mapNode(nodes, path, (node) => ({ ...node, content }));

export const removeNode = (nodes: readonly FileNode[], path: string) => mapNode(nodes, path, () => null);

export type AddResult = { tree: FileNode[]; node: FileNode } | { error: string };

// Adds a file or folder under `parent` (null: the top level). A name with "/" or one already
// used at that level is refused, so no two nodes ever share a path.
export function addNode(nodes: readonly FileNode[], parent: string | null, name: string, type: FileNode['type']): AddResult {
  if (name.includes('/')) return { error: '名称不能包含 "/"' };
  const path = parent === null ? name : `${parent}/${name}`;
  const siblings = parent === null ? nodes : findNode(nodes, parent)?.children;
  if (!siblings) return { error: '文件夹不存在' };
  if (siblings.some((n) => n.name === name)) return { error: `"${name}" 已存在` };
  const node: FileNode =
    type === 'folder' ? { name, path, type, children: [] } : { name, path, type, content: '', language: getLanguage(name) };
  const tree =
    parent === null
      ? sortNodes([...nodes, node])
      : mapNode(nodes, parent, (folder) => ({ ...folder, children: sortNodes([...siblings, node]) }));
  return { tree, node };
}
