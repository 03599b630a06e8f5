// The open inpaint or outpaint edit: its inputs and the apply button.
import { CloseIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { ExpandIcon, WandIcon } from './canvas-icons';
import { OUTPAINT_DIRECTIONS, type OutpaintDirection } from './types';
import './panel-fields.css';
import './edit-panel.css';

export const MIN_BRUSH = 4;
export const MAX_BRUSH = 120;

function PromptField(props: { label: string; value: string; placeholder: string; onChange: (text: string) => void }) {
  return (
    <label className="canvas-field">
      <span className="canvas-field__label">{props.label}</span>
      <textarea
        className="canvas-textarea"
        rows={3}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </label>
  );
}

interface EditPanelProps {
  mode: 'inpaint' | 'outpaint';
  busy: boolean;
  inpaintPrompt: string;
  onInpaintPrompt: (text: string) => void;
  brushSize: number;
  onBrushSize: (size: number) => void;
  onClearMask: () => void;
  outpaintPrompt: string;
  onOutpaintPrompt: (text: string) => void;
  direction: OutpaintDirection;
  onDirection: (direction: OutpaintDirection) => void;
  onApply: () => void;
  onClose: () => void;
}

export function EditPanel(props: EditPanelProps) {
  const inpaint = props.mode === 'inpaint';
  const Icon = inpaint ? WandIcon : ExpandIcon;
  const fill = ((props.brushSize - MIN_BRUSH) / (MAX_BRUSH - MIN_BRUSH)) * 100;
  return (
    <div className="canvas-edit-panel" onPointerDown={(e) => e.stopPropagation()}>
      <div className="canvas-edit-panel__header">
        <Icon size={16} />
        <span>{inpaint ? '局部重绘' : '扩图'}</span>
        <button type="button" className="canvas-edit-panel__close" aria-label="关闭" onClick={props.onClose}>
          <CloseIcon size={14} />
        </button>
      </div>
      {inpaint ? (
        <>
          <p className="canvas-edit-panel__tip">使用画笔在图层上涂抹需要重绘的区域，然后输入提示词应用。</p>
          <PromptField
            label="重绘提示词"
            value={props.inpaintPrompt}
            placeholder="描述要替换的内容，如：把天空改成珀岚"
            onChange={props.onInpaintPrompt}
          />
          <label className="canvas-field">
            <span className="canvas-field__label">
              画笔大小 <span className="canvas-edit-panel__value">{props.brushSize}px</span>
            </span>
            <input
              type="range"
              className="canvas-brush-slider"
              min={MIN_BRUSH}
              max={MAX_BRUSH}
              step={1}
              value={props.brushSize}
              style={{ backgroundSize: `${fill}% 100%` }}
              onChange={(e) => props.onBrushSize(Number(e.target.value))}
            />
          </label>
          <button type="button" className="canvas-secondary-btn" onClick={props.onClearMask}>
            清除遮罩
          </button>
        </>
      ) : (
        <>
          <p className="canvas-edit-panel__tip">选择扩展方向并输入提示词，AI 将沿该方向扩展图像内容。</p>
          <div className="canvas-field">
            <span className="canvas-field__label">扩展方向</span>
            <div className="canvas-directions">
              {OUTPAINT_DIRECTIONS.map((d) => (
                <button
                  key={d.id}
                  type="button"
                  className={`canvas-direction${props.direction === d.id ? ' canvas-direction--active' : ''}`}
                  aria-pressed={props.direction === d.id}
                  onClick={() => props.onDirection(d.id)}
                >
                  {d.label}
                </button>
              ))}
            </div>
          </div>
          <PromptField
            label="扩展提示词"
            value={props.outpaintPrompt}
            placeholder="描述扩展区域的内容，留空则自动延展"
            onChange={props.onOutpaintPrompt}
          />
        </>
      )}
      <button
        type="button"
        className="canvas-submit"
        disabled={props.busy || (inpaint && !props.inpaintPrompt.trim())}
        onClick={props.onApply}
      >
        {props.busy ? (
          <>
            <Spinner />
            处理中…
          </>
        ) : (
          <>
            <Icon size={15} />
            {inpaint ? '应用重绘' : '应用扩图'}
          </>
        )}
      </button>
    </div>
  );
}
