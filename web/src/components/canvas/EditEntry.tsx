// The buttons that open an inpaint or outpaint edit of the selected image.
import { ExpandIcon, WandIcon } from './canvas-icons';
import './viewport-pills.css';

interface EditEntryProps {
  enabled: boolean;
  onInpaint: () => void;
  onOutpaint: () => void;
}

export function EditEntry({ enabled, onInpaint, onOutpaint }: EditEntryProps) {
  return (
    <div className="canvas-edit-entry" onPointerDown={(e) => e.stopPropagation()}>
      <button type="button" title="局部重绘" disabled={!enabled} onClick={onInpaint}>
        <WandIcon size={14} />
        局部重绘
      </button>
      <button type="button" title="扩图" disabled={!enabled} onClick={onOutpaint}>
        <ExpandIcon size={14} />
        扩图
      </button>
    </div>
  );
}
