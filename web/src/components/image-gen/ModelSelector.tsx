// The model pill at the header's right and its menu.
import { useCallback, useRef, useState } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';
import { CheckIcon, ChevronDownIcon, SparkleIcon } from '../icons/Icons';
import type { ImageModel } from './types';

interface Props {
  models: readonly ImageModel[];
  loading: boolean;
  selected: string;
  onSelect: (id: string) => void;
}

export function ModelSelector({ models, loading, selected, onSelect }: Props) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const chosen = models.find((m) => m.id === selected);
  const close = useCallback(() => setOpen(false), []);

  usePressOutside(root, open, close);

  let label;
  if (loading)
    label = (
      <>
        <span className="imggen-spinner" />
        加载模型…
      </>
    );
  else if (chosen)
    label = (
      <>
        <SparkleIcon size={14} />
        <span className="imggen-model__name">{chosen.name}</span>
      </>
    );
  else label = <span className="imggen-model__muted">{models.length ? '选择模型' : '暂无可用模型'}</span>;

  return (
    <div className="imggen-model" ref={root}>
      <button
        type="button"
        className="imggen-model__trigger"
        disabled={loading || models.length === 0}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {label}
        <ChevronDownIcon size={12} />
      </button>
      {open && (
        <ul className="imggen-model__menu" role="listbox">
          {models.map((m) => (
            <li key={m.id}>
              <button
                type="button"
                role="option"
                aria-selected={m.id === selected}
                className={`imggen-model__option${m.id === selected ? ' imggen-model__option--active' : ''}`}
                onClick={() => {
                  onSelect(m.id);
                  setOpen(false);
                }}
              >
                <span className="imggen-model__option-name">{m.name}</span>
                {m.description && <span className="imggen-model__option-desc">{m.description}</span>}
                {m.id === selected && <CheckIcon size={14} />}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
