// The open tabs: opening, editing, saving and closing, as functions of the tab list.
import type { FileNode } from './file-tree';
import { getLanguage } from './language';

export interface OpenTab {
  path: string;
  name: string;
  // Current editor text, saved or not.
  content: string;
  language: string;
  dirty: boolean;
  // The content as last opened or saved.
  originalContent: string;
}

export function openTab(tabs: readonly OpenTab[], node: FileNode): OpenTab[] {
  if (tabs.some((t) => t.path === node.path)) return [...tabs];
  const content = node.content ?? '';
  const language = node.language ?? getLanguage(node.name);
  return [...tabs, { path: node.path, name: node.name, content, language, dirty: false, originalContent: content }];
}

export const editTab = (tabs: readonly OpenTab[], path: string, content: string) =>
  tabs.map((t) => (t.path === path ? { ...t, content, dirty: content !== t.originalContent } : t));

export const markSaved = (tabs: readonly OpenTab[], path: string) =>
  tabs.map((t) => (t.path === path ? { ...t, originalContent: t.content, dirty: false } : t));

// The tabs without `path`, and the tab active afterwards: the last remaining one when the closed
// tab was active.
export function closeTab(tabs: readonly OpenTab[], path: string, active: string | null) {
  const rest = tabs.filter((t) => t.path !== path);
  return { tabs: rest, active: active === path ? (rest[rest.length - 1]?.path ?? null) : active };
}
