// The left panel: prompt, model, size and the generate button.
import { useEffect, useRef, useState } from 'react';
import { CheckIcon, ChevronDownIcon, SparkleIcon } from '../icons/Icons';
import { SIZES, type ImageModel } from './types';

interface ModelSelectProps {
  models: ImageModel[];
  loading: boolean;
  value: string;
  onChange: (id: string) => void;
}

function ModelSelect({ models, loading, value, onChange }: ModelSelectProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('pointerdown', outside);
    return () => window.removeEventListener('pointerdown', outside);
  }, [open]);
  const chosen = models.find((m) => m.id === value);
  const label = loading ? '加载模型…' : chosen ? chosen.name : models.length === 0 ? '暂无可用模型' : '选择模型';
  return (
    <div className="canvas-model" ref={rootRef}>
      <button
        type="button"
        className={`canvas-model__button${chosen && !loading ? '' : ' canvas-model__button--muted'}`}
        onClick={() => setOpen((o) => !o)}
        disabled={loading}
      >
        <span>{label}</span>
        <ChevronDownIcon size={14} />
      </button>
      {open && (
        <div className="canvas-model__menu" role="listbox">
          {models.map((m) => (
            <button
              key={m.id}
              type="button"
              role="option"
              aria-selected={m.id === value}
              className="canvas-model__option"
              onClick={() => {
                onChange(m.id);
                setOpen(false);
              }}
            >
              <span className="canvas-model__texts">
                <span className="canvas-model__name">{m.name}</span>
                {m.description && <span className="canvas-model__desc">{m.description}</span>}
              </span>
              {m.id === value && <CheckIcon size={14} />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

const ratioBox = (size: string) => {
  const [w, h] = size.split('x').map(Number);
  const scale = 24 / Math.max(w, h);
  return { width: w * scale, height: h * scale };
};

interface GeneratePanelProps {
  prompt: string;
  onPrompt: (text: string) => void;
  models: ImageModel[];
  modelsLoading: boolean;
  model: string;
  onModel: (id: string) => void;
  size: string;
  onSize: (id: string) => void;
  busy: boolean;
  onGenerate: () => void;
}

export function GeneratePanel(props: GeneratePanelProps) {
  const { prompt, busy, model } = props;
  return (
    <aside className="canvas-panel canvas-panel--left">
      <div className="canvas-panel__header">
        <SparkleIcon size={16} />
        <span>AI 生成</span>
      </div>
      <div className="canvas-panel__body">
        <label className="canvas-field">
          <span className="canvas-field__label">提示词</span>
          <textarea
            className="canvas-textarea canvas-prompt"
            rows={5}
            value={prompt}
            placeholder="描述你想要生成的画面，越具体效果越好…"
            onChange={(e) => props.onPrompt(e.target.value)}
          />
        </label>
        <div className="canvas-field">
          <span className="canvas-field__label">模型</span>
          <ModelSelect models={props.models} loading={props.modelsLoading} value={model} onChange={props.onModel} />
        </div>
        <div className="canvas-field">
          <span className="canvas-field__label">尺寸</span>
          <div className="canvas-sizes">
            {SIZES.map((s) => (
              <button
                key={s.id}
                type="button"
                title={s.id}
                className={`canvas-size${props.size === s.id ? ' canvas-size--active' : ''}`}
                onClick={() => props.onSize(s.id)}
              >
                <span className="canvas-size__box" style={ratioBox(s.id)} />
                <span>{s.label}</span>
              </button>
            ))}
          </div>
        </div>
        <button type="button" className="canvas-submit" disabled={busy || !prompt.trim() || !model} onClick={props.onGenerate}>
          {busy ? (
            <>
              <span className="canvas-spinner" />
              生成中…
            </>
          ) : (
            <>
              <SparkleIcon size={15} />
              生成到画布
            </>
          )}
        </button>
        <p className="canvas-hint">生成的图片将作为新图层添加到画布中心，可自由拖动、缩放与编辑。</p>
      </div>
    </aside>
  );
}
