// The image generation view: text to image, edit by instruction, style presets, and a gallery.
import { useState } from 'react';
import { API_BASE_URL } from '../../lib/addresses';
import { useImageModels } from '../../lib/image-models';
import { SparkleIcon } from '../icons/Icons';
import { ErrorBanner } from '../ui/ErrorBanner';
import { Spinner } from '../ui/Spinner';
import { EditForm } from './EditForm';
import { Gallery } from './Gallery';
import { ModelSelector } from './ModelSelector';
import { StyleForm } from './StyleForm';
import { INITIAL_FIELDS, submission, type FormFields, type SetField } from './submission';
import { TabBar } from './TabBar';
import { TextForm } from './TextForm';
import { EMPTY_LIST_MODELS, type GenerationMode, type ImageGenPanelProps } from './types';
import { Uploader } from './Uploader';
import { useCopyLink } from './use-copy-link';
import { useGeneration } from './use-generation';
import { useSourceImage } from './use-source-image';
import './image-gen.css';

export type { GeneratedImage, GenerationMode, GenParams, ImageGenPanelProps, ImageModel } from './types';

const SUBMIT_LABELS: Record<GenerationMode, string> = { text2img: '生成图片', img2img: '编辑图片', style: '开始迁移' };

export function ImageGenPanel({ apiBase = API_BASE_URL, defaultModel, className, onImageGenerated }: ImageGenPanelProps) {
  const [tab, setTab] = useState<GenerationMode>('text2img');
  const [fields, setFields] = useState<FormFields>(INITIAL_FIELDS);
  const { models, loading: modelsLoading, model, setModel } = useImageModels(apiBase, defaultModel, EMPTY_LIST_MODELS);
  const generation = useGeneration(apiBase, onImageGenerated);
  const { source, uploading, take, remove } = useSourceImage(apiBase, generation.report);
  const { copiedId, copy } = useCopyLink(generation.report);

  const setField: SetField = (key, value) => setFields((current) => ({ ...current, [key]: value }));
  const switchTab = (mode: GenerationMode) => {
    setTab(mode);
    generation.dismiss();
  };

  const loading = generation.pending !== null;
  // Also decides whether the button is enabled: it is while nothing is missing.
  const made = submission(tab, { ...fields, model, source });
  const submit = () => {
    if ('error' in made) generation.report(made.error);
    else void generation.run(made.params);
  };
  const sourceField = (
    <div className="imggen-field">
      <span className="imggen-label">源图片</span>
      <Uploader image={source?.preview ?? null} uploading={uploading} onFile={(f, via) => void take(f, via)} onRemove={remove} />
    </div>
  );

  return (
    <div className={`pelkin-view-panel imggen-panel${className ? ` ${className}` : ''}`}>
      <header className="imggen-header">
        <div className="imggen-header__logo">
          <SparkleIcon size={18} />
        </div>
        <div className="imggen-header__text">
          <h2 className="imggen-header__title">AI 图像生成</h2>
          <p className="imggen-header__subtitle">文生图 · 图生图 · 风格迁移</p>
        </div>
        <ModelSelector models={models} loading={modelsLoading} selected={model} onSelect={setModel} />
      </header>

      <TabBar tab={tab} onTab={switchTab} />

      <section className="imggen-form">
        {tab === 'text2img' && <TextForm fields={fields} onField={setField} />}
        {tab === 'img2img' && <EditForm fields={fields} onField={setField} source={sourceField} />}
        {tab === 'style' && <StyleForm fields={fields} onField={setField} source={sourceField} />}
        <button type="button" className="pelkin-primary-btn imggen-submit" disabled={loading || 'error' in made} onClick={submit}>
          {loading ? (
            <>
              <Spinner />
              生成中…
            </>
          ) : (
            <>
              <SparkleIcon size={16} />
              {SUBMIT_LABELS[tab]}
            </>
          )}
        </button>
      </section>

      {generation.error && <ErrorBanner name="imggen-error" title="生成失败" text={generation.error} onClose={generation.dismiss} />}

      <Gallery
        results={generation.results}
        placeholders={generation.pending?.count ?? 0}
        regeneratingId={generation.pending?.regenerating ?? null}
        copiedId={copiedId}
        onCopy={(image) => void copy(image)}
        onRegenerate={(image) => void generation.run(image.params, image.id)}
        onClear={generation.clear}
      />
    </div>
  );
}
