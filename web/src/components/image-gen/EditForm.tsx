// The image to image fields: the source image, the instruction and the strength slider.
import type { CSSProperties, ReactNode } from 'react';
import type { FormFields, SetField } from './submission';
import './edit-form.css';

interface Props {
  fields: FormFields;
  onField: SetField;
  // The source image field, shared with the style tab.
  source: ReactNode;
}

const MIN_STRENGTH = 0.1;

export function EditForm({ fields, onField, source }: Props) {
  const { instruction, strength } = fields;
  const fill = ((strength - MIN_STRENGTH) / (1 - MIN_STRENGTH)) * 100;
  return (
    <>
      {source}
      <label className="imggen-field">
        <span className="imggen-label">修改指令</span>
        <textarea
          className="pelkin-field imggen-textarea"
          rows={4}
          value={instruction}
          onChange={(e) => onField('instruction', e.target.value)}
          placeholder="描述你想要的修改，如：把背景换成星空、添加一副墨镜、改为赛博朋克风格…"
        />
      </label>
      <div className="imggen-field">
        <span className="imggen-label">
          重绘强度 <span className="imggen-strength__value">{strength.toFixed(1)}</span>
        </span>
        <input
          className="imggen-slider"
          type="range"
          min={MIN_STRENGTH}
          max={1}
          step={0.1}
          value={strength}
          style={{ '--imggen-fill': `${fill}%` } as CSSProperties}
          // Whole tenths, free of the range input's binary fractions.
          onChange={(e) => onField('strength', Math.round(Number(e.target.value) * 10) / 10)}
        />
        <div className="imggen-slider__ends">
          <span>保留原图</span>
          <span>完全重绘</span>
        </div>
      </div>
    </>
  );
}
