// The style transfer fields: the source image and the preset gallery.
import type { ReactNode } from 'react';
import { CheckIcon } from '../icons/Icons';
import { STYLE_PRESETS } from './types';
import type { FormFields, SetField } from './submission';
import './style-form.css';

interface Props {
  fields: FormFields;
  onField: SetField;
  // The source image field, shared with the edit tab.
  source: ReactNode;
}

export function StyleForm({ fields: { preset }, onField, source }: Props) {
  return (
    <>
      {source}
      <div className="imggen-field">
        <span className="imggen-label">选择风格</span>
        <div className="imggen-presets">
          {STYLE_PRESETS.map((p) => (
            <button
              key={p.id}
              type="button"
              className={`imggen-preset${preset === p.id ? ' imggen-preset--active' : ''}`}
              onClick={() => onField('preset', p.id)}
            >
              <span className="imggen-preset__thumb" style={{ background: p.gradient }}>
                {preset === p.id && <CheckIcon size={16} />}
              </span>
              <span className="imggen-preset__name">{p.name}</span>
            </button>
          ))}
        </div>
      </div>
    </>
  );
}
