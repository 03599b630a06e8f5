// The three tabs above the form.
import { EditIcon, ImageIcon, SparkleIcon } from '../icons/Icons';
import type { GenerationMode } from './types';
import './tab-bar.css';

const TABS: readonly { mode: GenerationMode; label: string; icon: typeof SparkleIcon }[] = [
  { mode: 'text2img', label: '文生图', icon: SparkleIcon },
  { mode: 'img2img', label: '图生图', icon: EditIcon },
  { mode: 'style', label: '风格迁移', icon: ImageIcon },
];

interface Props {
  tab: GenerationMode;
  onTab: (mode: GenerationMode) => void;
}

export function TabBar({ tab, onTab }: Props) {
  return (
    <div className="imggen-tabs" role="tablist">
      {TABS.map(({ mode, label, icon: Icon }) => (
        <button
          key={mode}
          type="button"
          role="tab"
          aria-selected={tab === mode}
          className={`imggen-tab${tab === mode ? ' imggen-tab--active' : ''}`}
          onClick={() => onTab(mode)}
        >
          <Icon size={15} />
          {label}
        </button>
      ))}
    </div>
  );
}
