// The image generation view: text to image, edit by instruction, style presets, and a gallery.
import { useCallback, useEffect, useRef, useState } from 'react';
import { API_BASE_URL } from '../../lib/addresses';
import { saveAddress } from '../../lib/download';
import { NO_MODEL, NO_PROMPT, textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import { useImageModels } from '../../lib/image-models';
import { useObjectUrls } from '../../lib/object-urls';
import { isAbort } from '../../lib/service-fetch';
import { uid } from '../../lib/uid';
import { useLiveState } from '../../lib/use-live-state';
import { CheckIcon, CopyIcon, DownloadIcon, EditIcon, ImageIcon, RefreshIcon, SparkleIcon } from '../icons/Icons';
import { ErrorBanner } from '../ui/ErrorBanner';
import { Spinner } from '../ui/Spinner';
import { copyText } from './clipboard';
import { downloadName } from './result-names';
import { Lightbox } from './Lightbox';
import { ModelSelector } from './ModelSelector';
import { requestImages, stylePrompt, uploadSource } from './service';
import { sizeRefusal, typeRefusal } from './source-file';
import {
  COUNT_OPTIONS,
  EMPTY_LIST_MODELS,
  SIZES,
  STYLE_PRESETS,
  TEXT_STYLES,
  type GeneratedImage,
  type GenerationMode,
  type GenParams,
  type ImageGenPanelProps,
} from './types';
import { Uploader } from './Uploader';

export type { GeneratedImage, GenerationMode, GenParams, ImageGenPanelProps, ImageModel } from './types';

const TABS: readonly { mode: GenerationMode; label: string; icon: typeof SparkleIcon }[] = [
  { mode: 'text2img', label: '文生图', icon: SparkleIcon },
  { mode: 'img2img', label: '图生图', icon: EditIcon },
  { mode: 'style', label: '风格迁移', icon: ImageIcon },
];

const COPIED_MS = 1600;
const NO_SOURCE = '请先上传源图片';

// The source image: shown from `preview` at once, sent as `remote` once the upload is answered.
interface Source {
  preview: string;
  remote: string | null;
}


export function ImageGenPanel({ apiBase = API_BASE_URL, defaultModel, className, onImageGenerated }: ImageGenPanelProps) {
  const [tab, setTab] = useState<GenerationMode>('text2img');
  const [prompt, setPrompt] = useState('');
  const [negative, setNegative] = useState('');
  const [instruction, setInstruction] = useState('');
  const [size, setSize] = useState('1024x1024');
  const [count, setCount] = useState(2);
  const [textStyle, setTextStyle] = useState('');
  const [strength, setStrength] = useState(0.6);
  // Read at once: an upload that finishes replaces the source only while it is still its preview.
  const [source, sourceRef, setSource] = useLiveState<Source | null>(null);
  const [preset, setPreset] = useState('starry-night');
  const { models, loading: modelsLoading, model, setModel } = useImageModels(apiBase, defaultModel, EMPTY_LIST_MODELS);
  const [results, setResults] = useState<GeneratedImage[]>([]);
  const [loading, setLoading] = useState(false);
  const [skeletons, setSkeletons] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [uploading, setUploading] = useState(false);
  const [lightbox, setLightbox] = useState<number | null>(null);
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const [regeneratingId, setRegeneratingId] = useState<string | null>(null);

  const generation = useRef<AbortController | null>(null);
  const previews = useObjectUrls();
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();
  const mounted = useRef(true);
  const callbacks = useRef({ onImageGenerated });
  callbacks.current = { onImageGenerated };

  const showSource = (next: Source | null) => {
    const old = sourceRef.current;
    if (old && old.preview !== next?.preview) previews.release(old.preview);
    setSource(next);
  };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      generation.current?.abort();
      generation.current = null;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  const takeFile = async (file: File, via: 'drop' | 'chooser' | 'paste') => {
    const refused = typeRefusal(file, via);
    if (refused) {
      setError(refused);
      showSource(null);
      return;
    }
    const preview = previews.make(file);
    showSource({ preview, remote: null });
    const stillThis = () => mounted.current && sourceRef.current?.preview === preview;
    const fail = (text: string) => {
      if (!stillThis()) return;
      setError(text);
      showSource(null);
    };
    const tooLarge = sizeRefusal(file);
    if (tooLarge) {
      fail(tooLarge);
      return;
    }
    setUploading(true);
    try {
      const address = await uploadSource(file, apiBase);
      if (!stillThis()) return;
      showSource({ preview: address, remote: address });
      previews.release(preview);
    } catch (e) {
      fail(textOf(e, UNKNOWN_FAILURE));
    } finally {
      if (mounted.current) setUploading(false);
    }
  };

  const runGeneration = useCallback(
    async (params: GenParams, regenerating: string | null = null) => {
      generation.current?.abort();
      const controller = new AbortController();
      generation.current = controller;
      setLoading(true);
      setError(null);
      setSkeletons(params.count ?? 1);
      setRegeneratingId(regenerating);
      try {
        if (params.mode !== 'text2img' && !params.imageUrl) throw new Error(NO_SOURCE);
        const addresses = await requestImages(params, apiBase, controller.signal);
        if (controller.signal.aborted) return;
        const timestamp = Date.now();
        const made = addresses.map(
          (address, n): GeneratedImage => ({
            id: `${uid()}-${n}`,
            url: address,
            prompt: params.prompt,
            mode: params.mode,
            model: params.model,
            timestamp,
            params,
          }),
        );
        setResults((prev) => [...made, ...prev]);
        for (const image of made) callbacks.current.onImageGenerated?.(image);
      } catch (e) {
        if (controller.signal.aborted || isAbort(e)) return;
        setError(textOf(e, UNKNOWN_FAILURE));
      } finally {
        if (generation.current === controller) {
          generation.current = null;
          setLoading(false);
          setSkeletons(0);
          setRegeneratingId(null);
        }
      }
    },
    [apiBase],
  );

  const submitText = () => {
    const text = prompt.trim();
    if (!text) return setError(NO_PROMPT);
    if (!model) return setError(NO_MODEL);
    void runGeneration({ mode: 'text2img', prompt: text, model, size, count, negativePrompt: negative.trim(), style: textStyle });
  };
  const submitEdit = () => {
    const text = instruction.trim();
    if (!source) return setError(NO_SOURCE);
    if (!text) return setError('请输入修改指令');
    if (!model) return setError(NO_MODEL);
    void runGeneration({ mode: 'img2img', prompt: text, model, imageUrl: source.remote ?? undefined, strength, count: 1 });
  };
  const submitStyle = () => {
    const chosen = STYLE_PRESETS.find((p) => p.id === preset) ?? STYLE_PRESETS[0];
    if (!source) return setError(NO_SOURCE);
    if (!model) return setError(NO_MODEL);
    void runGeneration({
      mode: 'style',
      prompt: stylePrompt(chosen),
      model,
      imageUrl: source.remote ?? undefined,
      strength: 0.75,
      stylePresetId: chosen.id,
      count: 1,
    });
  };

  const download = useCallback((image: GeneratedImage) => saveAddress(image.url, downloadName(image.id, image.url)), []);

  const copyLink = async (image: GeneratedImage) => {
    if (!(await copyText(image.url))) {
      if (mounted.current) setError('复制失败，请手动复制链接');
      return;
    }
    if (!mounted.current) return;
    clearTimeout(copiedTimer.current);
    setCopiedId(image.id);
    copiedTimer.current = setTimeout(() => setCopiedId(null), COPIED_MS);
  };

  const switchTab = (mode: GenerationMode) => {
    setTab(mode);
    setError(null);
  };

  const ready = !loading && !!model;
  const canSubmit =
    tab === 'text2img' ? ready && !!prompt.trim() : tab === 'img2img' ? ready && !!source && !!instruction.trim() : ready && !!source;
  const submit = tab === 'text2img' ? submitText : tab === 'img2img' ? submitEdit : submitStyle;
  const submitLabel = tab === 'text2img' ? '生成图片' : tab === 'img2img' ? '编辑图片' : '开始迁移';
  const sourceField = (
    <div className="imggen-field">
      <span className="imggen-label">源图片</span>
      <Uploader image={source?.preview ?? null} uploading={uploading} onFile={(f, via) => void takeFile(f, via)} onRemove={() => showSource(null)} />
    </div>
  );

  return (
    <div className={`imggen-panel${className ? ` ${className}` : ''}`}>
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

      <div className="imggen-tabs" role="tablist">
        {TABS.map(({ mode, label, icon: Icon }) => (
          <button
            key={mode}
            type="button"
            role="tab"
            aria-selected={tab === mode}
            className={`imggen-tab${tab === mode ? ' imggen-tab--active' : ''}`}
            onClick={() => switchTab(mode)}
          >
            <Icon size={15} />
            {label}
          </button>
        ))}
      </div>

      <section className="imggen-form">
        {tab === 'text2img' && (
          <>
            <label className="imggen-field">
              <span className="imggen-label">提示词</span>
              <textarea
                className="imggen-textarea"
                rows={5}
                value={prompt}
                onChange={(e) => setPrompt(e.target.value)}
                placeholder={'描述你想要生成的画面，越具体效果越好…\n例：一只穿着宇航服的柴犬站在月球表面，地球在背景中，电影级光影'}
              />
            </label>
            <label className="imggen-field">
              <span className="imggen-label">
                负面提示词<span className="imggen-label__optional">（可选）</span>
              </span>
              <input
                className="imggen-input"
                value={negative}
                onChange={(e) => setNegative(e.target.value)}
                placeholder="不想出现的内容，如：模糊、低质量、变形"
              />
            </label>
            <div className="imggen-row">
              <div className="imggen-field imggen-field--grow">
                <span className="imggen-label">尺寸</span>
                <div className="imggen-sizes">
                  {SIZES.map((s) => {
                    const scale = 26 / Math.max(s.w, s.h);
                    return (
                      <button
                        key={s.id}
                        type="button"
                        title={`${s.w} × ${s.h}`}
                        className={`imggen-size${size === s.id ? ' imggen-size--active' : ''}`}
                        onClick={() => setSize(s.id)}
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
                      onClick={() => setCount(n)}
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
                    onClick={() => setTextStyle(s.id)}
                  >
                    {s.name}
                  </button>
                ))}
              </div>
            </div>
          </>
        )}
        {tab === 'img2img' && (
          <>
            {sourceField}
            <label className="imggen-field">
              <span className="imggen-label">修改指令</span>
              <textarea
                className="imggen-textarea"
                rows={4}
                value={instruction}
                onChange={(e) => setInstruction(e.target.value)}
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
                min={0.1}
                max={1}
                step={0.1}
                value={strength}
                style={{ '--imggen-fill': `${((strength - 0.1) / 0.9) * 100}%` } as React.CSSProperties}
                onChange={(e) => setStrength(Math.round(Number(e.target.value) * 10) / 10)}
              />
              <div className="imggen-slider__ends">
                <span>保留原图</span>
                <span>完全重绘</span>
              </div>
            </div>
          </>
        )}
        {tab === 'style' && (
          <>
            {sourceField}
            <div className="imggen-field">
              <span className="imggen-label">选择风格</span>
              <div className="imggen-presets">
                {STYLE_PRESETS.map((p) => (
                  <button
                    key={p.id}
                    type="button"
                    className={`imggen-preset${preset === p.id ? ' imggen-preset--active' : ''}`}
                    onClick={() => setPreset(p.id)}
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
        )}
        <button type="button" className="imggen-submit" disabled={!canSubmit} onClick={submit}>
          {loading ? (
            <>
              <Spinner />
              生成中…
            </>
          ) : (
            <>
              <SparkleIcon size={16} />
              {submitLabel}
            </>
          )}
        </button>
      </section>

      {error && <ErrorBanner name="imggen-error" title="生成失败" text={error} onClose={() => setError(null)} />}

      <section className="imggen-results">
        <div className="imggen-results__head">
          <h3>
            生成结果{results.length > 0 && <span className="imggen-results__count">{results.length}</span>}
          </h3>
          {results.length > 0 && (
            <button
              type="button"
              className="imggen-results__clear"
              onClick={() => {
                setResults([]);
                setError(null);
                setLightbox(null);
              }}
            >
              清空
            </button>
          )}
        </div>
        {skeletons > 0 || results.length > 0 ? (
          <div className="imggen-gallery">
            {Array.from({ length: skeletons }, (_, n) => (
              <div key={`skeleton-${n}`} className="imggen-skeleton" />
            ))}
            {results.map((image, n) => (
              <article key={image.id} className="imggen-card" data-image-id={image.id}>
                <button type="button" className="imggen-card__open" onClick={() => setLightbox(n)}>
                  <img className="imggen-card__image" src={image.url} alt={image.prompt} loading="lazy" />
                  <span className="imggen-card__preview">预览</span>
                </button>
                <div className="imggen-card__actions">
                  <button type="button" title="下载" aria-label="下载" onClick={() => void download(image)}>
                    <DownloadIcon size={14} />
                  </button>
                  <button type="button" title={copiedId === image.id ? '已复制' : '复制链接'} aria-label="复制链接" onClick={() => void copyLink(image)}>
                    {copiedId === image.id ? <CheckIcon size={14} /> : <CopyIcon size={14} />}
                  </button>
                  <button
                    type="button"
                    title="重新生成"
                    aria-label="重新生成"
                    disabled={regeneratingId === image.id}
                    onClick={() => void runGeneration(image.params, image.id)}
                  >
                    {regeneratingId === image.id ? <Spinner /> : <RefreshIcon size={14} />}
                  </button>
                </div>
              </article>
            ))}
          </div>
        ) : (
          <div className="imggen-empty">
            <ImageIcon size={36} />
            <p className="imggen-empty__title">还没有生成结果</p>
            <p className="imggen-empty__hint">在上方输入提示词或上传图片，开始你的创作</p>
          </div>
        )}
      </section>

      {lightbox !== null && results[lightbox] && (
        <Lightbox images={results} index={lightbox} onIndex={setLightbox} onDownload={(image) => void download(image)} />
      )}
    </div>
  );
}
