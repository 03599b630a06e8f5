// What the editor area hands Monaco, apart from both so that the editor's own chunk and the area
// that loads it need not import each other.
import type { OpenTab } from './tabs';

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
