// Monaco's models of the open files: named by the file's path under one root, each lives while its
// tab is open, and all go with the editor (when the last tab closes or the view goes), and with
// them the language workers.
import { useEffect } from 'react';
import { endTypeScriptWorkers, monaco } from './monaco-runtime';

const MODEL_ROOT = 'file:///pelkin-demo/';

export const modelPath = (path: string) => MODEL_ROOT + path;

function disposeModels(keep: (path: string) => boolean) {
  for (const model of monaco.editor.getModels()) {
    const uri = model.uri.toString(true);
    if (uri.startsWith(MODEL_ROOT) && !keep(uri.slice(MODEL_ROOT.length))) model.dispose();
  }
}

export function useEditorModels(openPaths: readonly string[]): void {
  useEffect(
    () => () => {
      disposeModels(() => false);
      endTypeScriptWorkers();
    },
    [],
  );
  useEffect(() => disposeModels((path) => openPaths.includes(path)), [openPaths]);
}
