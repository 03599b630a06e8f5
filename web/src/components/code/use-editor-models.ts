// Monaco's models of the open files: named by the file's path under one root, each lives while its
// tab is open, and all go with the view.
import { useEffect } from 'react';
import { monaco } from './monaco-runtime';
import type { OpenTab } from './tabs';

const MODEL_ROOT = 'file:///pelkin-demo/';

export const modelPath = (path: string) => MODEL_ROOT + path;

function disposeModels(keep: (path: string) => boolean) {
  for (const model of monaco.editor.getModels()) {
    const uri = model.uri.toString(true);
    if (uri.startsWith(MODEL_ROOT) && !keep(uri.slice(MODEL_ROOT.length))) model.dispose();
  }
}

export function useEditorModels(tabs: readonly OpenTab[]): void {
  useEffect(() => () => disposeModels(() => false), []);
  useEffect(() => disposeModels((path) => tabs.some((t) => t.path === path)), [tabs]);
}
