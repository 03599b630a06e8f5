// The editor area: Monaco on the active file's model, or the welcome page while no tab is active.
import { lazy, Suspense } from 'react';
import type { EditorProps } from './editor-props';
import type { OpenTab } from './tabs';
import { Welcome } from './Welcome';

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
