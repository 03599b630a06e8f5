// The editor area: Monaco on the active file's model, or the welcome page while no tab is active.
import { lazy, Suspense } from 'react';
import type { OpenTab } from './tabs';
import { Welcome } from './Welcome';

export interface Cursor {
  line: number;
  column: number;
}

export interface EditorProps {
  tab: OpenTab;
  // The paths of the open tabs: the editor keeps a model for each.
  openPaths: readonly string[];
  onChange: (text: string | undefined) => void;
  // Taken once, when the editor starts.
  onSave: () => void;
  onCursor: (cursor: Cursor) => void;
}

const MonacoEditor = lazy(() => import('./MonacoEditor').then(({ MonacoEditor }) => ({ default: MonacoEditor })));

export function EditorPane({ tab, ...rest }: Omit<EditorProps, 'tab'> & { tab: OpenTab | null }) {
  return (
    <div className="code-editor__area">
      {tab ? (
        <Suspense fallback={null}>
          <MonacoEditor tab={tab} {...rest} />
        </Suspense>
      ) : (
        <Welcome />
      )}
    </div>
  );
}
