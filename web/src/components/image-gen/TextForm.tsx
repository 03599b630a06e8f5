// The text to image fields: prompt, negative prompt, size, count and style.
import { COUNT_OPTIONS, SIZES, TEXT_STYLES } from './types';
import type { FormFields, SetField } from './submission';
import './text-form.css';

interface Props {
  fields: FormFields;
  onField: SetField;
}

const BOX_MAX_PX = 26;

export function TextForm({ fields, onField }: Props) {
  const { prompt, negative, size, count, textStyle } = fields;
  return (
    <>
      <label className="imggen-field">
        <span className="imggen-label">提示词</span>
        <textarea
          className="pelkin-field imggen-textarea"
          rows={5}
          value={prompt}
          onChange={(e) => onField('prompt', e.target.value)}
          placeholder={'描述你想要生成的画面，越具体效果越好…\n例：一只穿着宇航服的柴犬站在月球表面，地球在背景中，电影级光影'}
        />
      </label>
      <label className="imggen-field">
        <span className="imggen-label">
          负面提示词<span className="imggen-label__optional">（可选）</span>
        </span>
        <input
          className="pelkin-field imggen-input"
          value={negative}
          onChange={(e) => onField('negative', e.target.value)}
          placeholder="不想出现的内容，如：模糊、低质量、变形"
        />
      </label>
      <div className="imggen-row">
        <div className="imggen-field imggen-field--grow">
          <span className="imggen-label">尺寸</span>
          <div className="imggen-sizes">
            {SIZES.map((s) => {
              const scale = BOX_MAX_PX / Math.max(s.w, s.h);
              return (
                <button
                  key={s.id}
                  type="button"
                  title={`${s.w} × ${s.h}`}
                  className={`imggen-size${size === s.id ? ' imggen-size--active' : ''}`}
                  onClick={() => onField('size', s.id)}
                >
                  <span className="imggen-size__box" style={{ width: s.w * scale, height: s.h * scale }} />
                  <span className="imggen-size__id">{s.id}</span>
                  <span className="imggen-size__label">{s.label}</span>
                </button>
              );
            })}
          </div>
        </div>
        <div className="imggen-field">
          <span className="imggen-label">数量</span>
          <div className="imggen-counts">
            {COUNT_OPTIONS.map((n) => (
              <button
                key={n}
                type="button"
                className={`imggen-count${count === n ? ' imggen-count--active' : ''}`}
                onClick={() => onField('count', n)}
              >
                {n}
              </button>
            ))}
          </div>
        </div>
      </div>
      <div className="imggen-field">
        <span className="imggen-label">
          风格<span className="imggen-label__optional">（可选）</span>
        </span>
        <div className="imggen-chips">
          {TEXT_STYLES.map((s) => (
            <button
              key={s.id || 'none'}
              type="button"
              className={`imggen-chip${textStyle === s.id ? ' imggen-chip--active' : ''}`}
              onClick={() => onField('textStyle', s.id)}
            >
              {s.name}
            </button>
          ))}
        </div>
      </div>
    </>
  );
}
