// The header's model picker: the selected model's name and brand, and a menu of the list.
import { ChevronDownIcon } from '../icons/Icons';
import { ModelMenu } from '../ui/ModelMenu';
import { CHOOSE_MODEL, LOADING_MODELS_DOTS } from '../ui/model-menu-text';
import type { ModelInfo } from './wire-records';

interface ModelPickerProps {
  models: readonly ModelInfo[];
  loading: boolean;
  selected: string;
  onPick: (id: string) => void;
}

const CLASSES = {
  root: 'model-dropdown',
  trigger: 'model-dropdown__trigger',
  menu: 'model-dropdown__menu',
  option: 'model-dropdown__item',
  activeOption: 'model-dropdown__item--active',
};

export function ModelPicker({ models, loading, selected, onPick }: ModelPickerProps) {
  const current = models.find((m) => m.id === selected);
  return (
    <ModelMenu
      models={models}
      selected={selected}
      onSelect={onPick}
      classes={CLASSES}
      trigger={
        <>
          <span className="model-dropdown__label">{loading ? LOADING_MODELS_DOTS : (current?.name ?? CHOOSE_MODEL)}</span>
          {current?.brand && <span className="model-dropdown__brand">{current.brand}</span>}
          <ChevronDownIcon size={14} />
        </>
      }
      option={(m) => (
        <>
          <div className="model-dropdown__item-info">
            <div className="model-dropdown__item-name">{m.name}</div>
            <div className="model-dropdown__item-desc">{m.description}</div>
          </div>
          {m.reasoning && <span className="model-dropdown__badge">推理</span>}
          {m.vision && <span className="model-dropdown__badge model-dropdown__badge--vision">视觉</span>}
        </>
      )}
    />
  );
}
