// Monaco on the active file's model. A chunk of its own, loaded when the first file opens: the
// view's welcome page, its tree and its terminal do without the editor runtime.
import Editor, { type Monaco, type OnMount } from '@monaco-editor/react';
import { useCallback } from 'react';
import { EDITOR_OPTIONS, PELKIN_DARK, THEME_NAME } from './appearance';
import type { EditorProps } from './editor-props';
import { modelPath, useEditorModels } from './use-editor-models';

const defineTheme = (m: Monaco) => m.editor.defineTheme(THEME_NAME, PELKIN_DARK);

export function MonacoEditor({ tab, openPaths, onChange, onSave, onCursor }: EditorProps) {
  useEditorModels(openPaths);
  const onMount: OnMount = useCallback(
    (editor, m) => {
      editor.onDidChangeCursorPosition(({ position }) => onCursor({ line: position.lineNumber, column: position.column }));
      editor.addCommand(m.KeyMod.CtrlCmd | m.KeyCode.KeyS, onSave);
    },
    [onCursor, onSave],
  );
  // The model holds the text; the tab only follows it. Handed back as `value`, a render's text
  // would be written over keys typed after it before its effect ran.
  return (
    <Editor
      path={modelPath(tab.path)}
      defaultValue={tab.content}
      language={tab.language}
      theme={THEME_NAME}
      options={EDITOR_OPTIONS}
      beforeMount={defineTheme}
      onMount={onMount}
      onChange={onChange}
    />
  );
}
