// The header's model picker: the selected model's name and brand, and a menu of the list.
import { useCallback, useRef, useState } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';
import { ChevronDownIcon } from '../icons/Icons';
import type { ModelInfo } from './models';

interface ModelPickerProps {
  models: readonly ModelInfo[];
  loading: boolean;
  selected: string;
  onPick: (id: string) => void;
}

export function ModelPicker({ models, loading, selected, onPick }: ModelPickerProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const current = models.find((m) => m.id === selected);

  const close = useCallback(() => setOpen(false), []);
  usePressOutside(root, open, close);

  return (
    <div className="model-dropdown" ref={root}>
      <button type="button" className="model-dropdown__trigger" onClick={() => setOpen((o) => !o)}>
        <span className="model-dropdown__label">{loading ? '加载模型...' : (current?.name ?? '选择模型')}</span>
        {current?.brand && <span className="model-dropdown__brand">{current.brand}</span>}
        <ChevronDownIcon size={14} />
      </button>
      {open && (
        <div className="model-dropdown__menu">
          {models.map((m) => (
            <button
              key={m.id}
              type="button"
              className={`model-dropdown__item${m.id === selected ? ' model-dropdown__item--active' : ''}`}
              onClick={() => {
                onPick(m.id);
                setOpen(false);
              }}
            >
              <div className="model-dropdown__item-info">
                <div className="model-dropdown__item-name">{m.name}</div>
                <div className="model-dropdown__item-desc">{m.description}</div>
              </div>
              {m.reasoning && <span className="model-dropdown__badge">推理</span>}
              {m.vision && <span className="model-dropdown__badge model-dropdown__badge--vision">视觉</span>}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
