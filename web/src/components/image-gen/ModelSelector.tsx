// The model pill at the header's right and its menu.
import { CheckIcon, ChevronDownIcon, SparkleIcon } from '../icons/Icons';
import { ModelMenu } from '../ui/ModelMenu';
import { CHOOSE_MODEL, LOADING_MODELS, NO_MODELS } from '../ui/model-menu-text';
import { Spinner } from '../ui/Spinner';
import type { ImageModel } from './types';
import './model-selector.css';

interface Props {
  models: readonly ImageModel[];
  loading: boolean;
  selected: string;
  onSelect: (id: string) => void;
}

const CLASSES = {
  root: 'imggen-model',
  trigger: 'imggen-model__trigger',
  menu: 'imggen-model__menu',
  option: 'imggen-model__option',
  activeOption: 'imggen-model__option--active',
};

export function ModelSelector({ models, loading, selected, onSelect }: Props) {
  const chosen = models.find((m) => m.id === selected);
  let label;
  if (loading)
    label = (
      <>
        <Spinner />
        {LOADING_MODELS}
      </>
    );
  else if (chosen)
    label = (
      <>
        <SparkleIcon size={14} />
        <span className="imggen-model__name">{chosen.name}</span>
      </>
    );
  else label = <span className="imggen-model__muted">{models.length ? CHOOSE_MODEL : NO_MODELS}</span>;

  return (
    <ModelMenu
      models={models}
      selected={selected}
      onSelect={onSelect}
      classes={CLASSES}
      disabled={loading || models.length === 0}
      trigger={
        <>
          {label}
          <ChevronDownIcon size={12} />
        </>
      }
      option={(m, isChosen) => (
        <>
          <span className="imggen-model__option-name">{m.name}</span>
          {m.description && <span className="imggen-model__option-desc">{m.description}</span>}
          {isChosen && <CheckIcon size={14} />}
        </>
      )}
    />
  );
}
