// Title, tool group, and the fit, actual-size and export buttons.
import type { IconComponent } from '../icons/Icons';
import { DownloadIcon, SparkleIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { ActualSizeIcon, BrushIcon, CursorIcon, EraserIcon, FitIcon, HandIcon, TextIcon } from './canvas-icons';
import { TOOLS, type Tool } from './types';
import './toolbar.css';

const TOOL_ICONS: Record<Tool, IconComponent> = {
  select: CursorIcon,
  pan: HandIcon,
  brush: BrushIcon,
  eraser: EraserIcon,
  text: TextIcon,
};

interface CanvasToolbarProps {
  tool: Tool;
  exporting: boolean;
  onTool: (tool: Tool) => void;
  onFit: () => void;
  onActualSize: () => void;
  onExport: () => void;
}

export function CanvasToolbar({ tool, exporting, onTool, onFit, onActualSize, onExport }: CanvasToolbarProps) {
  return (
    <header className="canvas-toolbar">
      <div className="canvas-toolbar__brand">
        <div className="canvas-toolbar__logo">
          <SparkleIcon size={18} />
        </div>
        <div className="canvas-toolbar__titles">
          <div className="canvas-toolbar__title">自由画布</div>
          <div className="canvas-toolbar__subtitle">Pelkin · 无限创意画布</div>
        </div>
      </div>
      <div className="canvas-tools" role="group" aria-label="工具">
        {TOOLS.map(({ id, label }) => {
          const Icon = TOOL_ICONS[id];
          return (
            <button
              key={id}
              type="button"
              title={label}
              className={`canvas-tool${tool === id ? ' canvas-tool--active' : ''}`}
              aria-pressed={tool === id}
              onClick={() => onTool(id)}
            >
              <Icon size={15} />
              <span className="canvas-tool__label">{label}</span>
            </button>
          );
        })}
      </div>
      <div className="canvas-toolbar__actions">
        <button type="button" className="canvas-icon-btn canvas-icon-btn--fit" title="缩放以适应" aria-label="缩放以适应" onClick={onFit}>
          <FitIcon size={16} />
        </button>
        <button type="button" className="canvas-icon-btn canvas-icon-btn--actual" title="实际大小 (100%)" aria-label="实际大小 (100%)" onClick={onActualSize}>
          <ActualSizeIcon size={16} />
        </button>
        <button
          type="button"
          className="canvas-icon-btn canvas-icon-btn--export"
          title="导出为 PNG"
          aria-label="导出为 PNG"
          disabled={exporting}
          onClick={onExport}
        >
          {exporting ? <Spinner /> : <DownloadIcon size={16} />}
        </button>
      </div>
    </header>
  );
}
