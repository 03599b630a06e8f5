// The left panel: prompt, model, size and the generate button.
import { CheckIcon, ChevronDownIcon, SparkleIcon } from '../icons/Icons';
import { ModelMenu } from '../ui/ModelMenu';
import { CHOOSE_MODEL, LOADING_MODELS, NO_MODELS } from '../ui/model-menu-text';
import { Spinner } from '../ui/Spinner';
import { SIZES, type ImageModel } from './types';
import './side-panel.css';
// The shared fields first: this panel's model button overrides their text colour.
import './panel-fields.css';
import './generate-panel.css';

const MODEL_CLASSES = {
  root: 'canvas-model',
  trigger: 'canvas-model__button',
  menu: 'canvas-model__menu',
  option: 'canvas-model__option',
};

interface ModelSelectProps {
  models: ImageModel[];
  loading: boolean;
  value: string;
  onChange: (id: string) => void;
}

function ModelSelect({ models, loading, value, onChange }: ModelSelectProps) {
  const chosen = models.find((m) => m.id === value);
  const label = loading ? LOADING_MODELS : chosen ? chosen.name : models.length === 0 ? NO_MODELS : CHOOSE_MODEL;
  return (
    <ModelMenu
      models={models}
      selected={value}
      onSelect={onChange}
      classes={MODEL_CLASSES}
      disabled={loading}
      triggerModifier={chosen && !loading ? undefined : 'canvas-model__button--muted'}
      trigger={
        <>
          <span>{label}</span>
          <ChevronDownIcon size={14} />
        </>
      }
      option={(m, isChosen) => (
        <>
          <span className="canvas-model__texts">
            <span className="canvas-model__name">{m.name}</span>
            {m.description && <span className="canvas-model__desc">{m.description}</span>}
          </span>
          {isChosen && <CheckIcon size={14} />}
        </>
      )}
    />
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
              <Spinner />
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
