// The page's views, in the navigation rail's order: adding a view is one row here. The table is
// the page shell's: it is the one place that names every view. Each view is a
// chunk of its own (its code and style sheet), loaded when it is first opened, so the login
// window, which shows none of them, loads none of them.
import { lazy, Suspense, type ComponentType } from 'react';
import { AiIcon, CanvasIcon, CodeIcon, ImageIcon, ServerIcon, VideoIcon, WorkIcon, type IconComponent } from '../components/icons/Icons';
import { Spinner } from '../components/ui/Spinner';

// What the page shell hands every view.
export interface ViewProps {
  // The model chosen in the chat view.
  model: string;
}

export interface ViewRow {
  key: string;
  label: string;
  icon: IconComponent;
  component: ComponentType<ViewProps>;
  // Starts loading the view's chunk; the same load the view waits for when it opens.
  load: () => Promise<unknown>;
  // A title block above the view.
  header?: { title: string; subtitle: string };
  // The wrapper carries the modifier `pelkin-view-wrapper--{key}`.
  modifier: boolean;
}

// A view from its chunk, with the spinner while the chunk loads. A load that fails is forgotten,
// with the lazy view that keeps its failure, so that opening the view again loads it afresh.
function chunk(load: () => Promise<ComponentType<ViewProps>>): Pick<ViewRow, 'component' | 'load'> {
  let loading: Promise<ComponentType<ViewProps>> | undefined;
  const once = () =>
    (loading ??= load().catch((error: unknown) => {
      loading = undefined;
      View = lazyView();
      throw error;
    }));
  const lazyView = () => lazy(() => once().then((component) => ({ default: component })));
  let View = lazyView();
  function ChunkView(props: ViewProps) {
    return (
      <Suspense
        fallback={
          <div className="app-loading">
            <Spinner large className="app-loading__spinner" />
          </div>
        }
      >
        <View {...props} />
      </Suspense>
    );
  }
  return { component: ChunkView, load: once };
}

export const VIEWS = [
  { key: 'chat', label: '对话', icon: AiIcon, ...chunk(() => import('../components/chat/ChatView').then((m) => m.ChatView)), modifier: true },
  {
    key: 'work',
    label: 'Work',
    icon: WorkIcon,
    ...chunk(() => import('../components/work/WorkPanel').then((m) => m.WorkPanel)),
    header: { title: 'Work 模式', subtitle: '主模型编排 · 子模型并行执行' },
    modifier: false,
  },
  {
    key: 'image',
    label: '图片生成',
    icon: ImageIcon,
    // The image view takes no properties from the shell.
    ...chunk(() => import('../components/image-gen/ImageGenPanel').then((m) => () => <m.ImageGenPanel />)),
    header: { title: 'AI 图片生成', subtitle: '文生图 · 图生图 · 风格迁移' },
    modifier: false,
  },
  // The canvas takes none of the shell's properties: it starts empty on every visit.
  { key: 'canvas', label: '自由画布', icon: CanvasIcon, ...chunk(() => import('../components/canvas/FreeCanvas').then((m) => () => <m.FreeCanvas />)), modifier: true },
  // The code view brings the editor runtime.
  { key: 'code', label: '代码', icon: CodeIcon, ...chunk(() => import('../components/code/CodeEditor').then((m) => () => <m.CodeEditor />)), modifier: true },
  { key: 'ssh', label: 'SSH', icon: ServerIcon, ...chunk(() => import('../components/ssh/SSHPanel').then((m) => m.SSHPanel)), modifier: true },
  {
    key: 'digital-human',
    label: '数字人',
    icon: VideoIcon,
    ...chunk(() => import('../components/digital-human/DigitalHumanPanel').then((m) => m.DigitalHumanPanel)),
    modifier: true,
  },
] as const satisfies readonly ViewRow[];

export type ViewKey = (typeof VIEWS)[number]['key'];

export function viewRow(key: ViewKey): ViewRow {
  // Every key names a row: the type is taken from the table.
  return VIEWS.find((row) => row.key === key) as ViewRow;
}
