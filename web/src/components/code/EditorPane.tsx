// The editor area: Monaco on the active file's model, or the welcome page while no tab is active.
import Editor, { type Monaco, type OnMount } from '@monaco-editor/react';
import { useCallback } from 'react';
import { EDITOR_OPTIONS, PELKIN_DARK, THEME_NAME } from './appearance';
import type { OpenTab } from './tabs';
import { modelPath } from './use-editor-models';
import { Welcome } from './Welcome';

export interface Cursor {
  line: number;
  column: number;
}

interface EditorPaneProps {
  tab: OpenTab | null;
  onChange: (text: string | undefined) => void;
  // Taken once, when the editor starts.
  onSave: () => void;
  onCursor: (cursor: Cursor) => void;
}

const defineTheme = (m: Monaco) => m.editor.defineTheme(THEME_NAME, PELKIN_DARK);

export function EditorPane({ tab, onChange, onSave, onCursor }: EditorPaneProps) {
  const onMount: OnMount = useCallback(
    (editor, m) => {
      editor.onDidChangeCursorPosition(({ position }) => onCursor({ line: position.lineNumber, column: position.column }));
      editor.addCommand(m.KeyMod.CtrlCmd | m.KeyCode.KeyS, onSave);
    },
    [onCursor, onSave],
  );

  return (
    <div className="code-editor__area">
      {tab ? (
        // The model holds the text; the tab only follows it. Handed back as `value`, a render's
        // text would be written over keys typed after it before its effect ran.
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
      ) : (
        <Welcome />
      )}
    </div>
  );
}
