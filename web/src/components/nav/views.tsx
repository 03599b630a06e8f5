// The page's views, in the navigation rail's order: adding a view is one row here.
import { lazy, Suspense, type ComponentType } from 'react';
import { FreeCanvas } from '../canvas/FreeCanvas';
import { ChatView } from '../chat/ChatView';
import { DigitalHumanPanel } from '../digital-human/DigitalHumanPanel';
import { ImageGenPanel } from '../image-gen/ImageGenPanel';
import { AiIcon, CanvasIcon, CodeIcon, ImageIcon, ServerIcon, VideoIcon, WorkIcon, type IconComponent } from '../icons/Icons';
import { SSHPanel } from '../ssh/SSHPanel';
import { Spinner } from '../ui/Spinner';
import { WorkPanel } from '../work/WorkPanel';

// What the page shell hands every view.
export interface ViewProps {
  // The model chosen in the chat view.
  model: string;
}

// The code view brings the editor runtime: its chunk loads when the view first opens.
const CodeEditor = lazy(() => import('../code/CodeEditor').then(({ CodeEditor }) => ({ default: CodeEditor })));

function CodeView() {
  return (
    <Suspense
      fallback={
        <div className="app-loading">
          <Spinner large className="app-loading__spinner" />
        </div>
      }
    >
      <CodeEditor />
    </Suspense>
  );
}

export interface ViewRow {
  key: string;
  label: string;
  icon: IconComponent;
  component: ComponentType<ViewProps>;
  // A title block above the view.
  header?: { title: string; subtitle: string };
  // The wrapper carries the modifier `pelkin-view-wrapper--{key}`.
  modifier: boolean;
}

// The image view takes no properties from the shell.
const ImageView = () => <ImageGenPanel />;

// The canvas takes none of the shell's properties: it starts empty on every visit.
function CanvasView() {
  return <FreeCanvas />;
}

export const VIEWS = [
  { key: 'chat', label: '对话', icon: AiIcon, component: ChatView, modifier: true },
  {
    key: 'work',
    label: 'Work',
    icon: WorkIcon,
    component: WorkPanel,
    header: { title: 'Work 模式', subtitle: '主模型编排 · 子模型并行执行' },
    modifier: false,
  },
  {
    key: 'image',
    label: '图片生成',
    icon: ImageIcon,
    component: ImageView,
    header: { title: 'AI 图片生成', subtitle: '文生图 · 图生图 · 风格迁移' },
    modifier: false,
  },
  { key: 'canvas', label: '自由画布', icon: CanvasIcon, component: CanvasView, modifier: true },
  { key: 'code', label: '代码', icon: CodeIcon, component: CodeView, modifier: true },
  { key: 'ssh', label: 'SSH', icon: ServerIcon, component: SSHPanel, modifier: true },
  { key: 'digital-human', label: '数字人', icon: VideoIcon, component: DigitalHumanPanel, modifier: true },
] as const satisfies readonly ViewRow[];

export type ViewKey = (typeof VIEWS)[number]['key'];

export function viewRow(key: ViewKey): ViewRow {
  // Every key names a row: the type is taken from the table.
  return VIEWS.find((row) => row.key === key) as ViewRow;
}
