// The navigation rail's views, in display order.
import { AiIcon, CanvasIcon, CodeIcon, ImageIcon, ServerIcon, VideoIcon, WorkIcon, type IconComponent } from '../icons/Icons';

export type ViewKey = 'chat' | 'work' | 'image' | 'canvas' | 'code' | 'ssh' | 'digital-human';

export interface NavItem {
  key: ViewKey;
  label: string;
  icon: IconComponent;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { key: 'chat', label: '对话', icon: AiIcon },
  { key: 'work', label: 'Work', icon: WorkIcon },
  { key: 'image', label: '图片生成', icon: ImageIcon },
  { key: 'canvas', label: '自由画布', icon: CanvasIcon },
  { key: 'code', label: '代码', icon: CodeIcon },
  { key: 'ssh', label: 'SSH', icon: ServerIcon },
  { key: 'digital-human', label: '数字人', icon: VideoIcon },
];
