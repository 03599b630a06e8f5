// The digital-human studio: avatar, speech and a video made by the local engine or, by default,
// through the engine's cloud pipeline.
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { invoke, isDesktop } from '../../lib/desktop-env';
import { PlayIcon, PlusIcon, RefreshIcon, SettingsIcon, StopIcon, UploadIcon, VideoIcon } from '../icons/Icons';
import { DEFAULT_VOICE, PRESET_AVATARS, VOICE_GROUPS } from './catalogue';
import { CloudConfigSection, OptimizedScript, PipelineStages, barWidth } from './CloudPanel';
import { AUDIO_FILTER, IMAGE_FILTER, chooseFile, fileNameOf, withoutSuffix } from './file-choice';
import { failureText } from './replies';
import type { SpeechInput } from './requests';
import { isBusy } from './run-state';
import { cloudRows, engineRows } from './status-rows';
import { AvatarList, ModelCards, ResultView, SettingsPanel, StatusBlock } from './StudioParts';
import type { AudioSource, Avatar, EngineStatus, GenerationMode, ModelType } from './types';
import { useCloudSetup } from './use-cloud-setup';
import { useEngine } from './use-engine';
import { useObjectUrls } from './use-object-urls';
import { useStudioRun } from './use-studio-run';

const TEXT_LIMIT = 500;

const ENGINE_LABEL: Record<EngineStatus, string> = { running: '运行中', starting: '启动中', error: '错误', stopped: '未启动' };

export function DigitalHumanPanel() {
  const desktop = isDesktop();
  const [avatars, setAvatars] = useState<Avatar[]>(() => [...PRESET_AVATARS]);
  const [avatarId, setAvatarId] = useState<string | null>(null);
  const [modelId, setModelId] = useState<ModelType>('musetalk');
  const [audioSource, setAudioSource] = useState<AudioSource>('tts');
  const [text, setText] = useState('');
  const [voice, setVoice] = useState(DEFAULT_VOICE);
  const [audioName, setAudioName] = useState('');
  const [audioPath, setAudioPath] = useState('');
  const [showSettings, setShowSettings] = useState(false);
  const [mode, setMode] = useState<GenerationMode>('cloud');
  const logLines = useRef<HTMLDivElement>(null);
  const avatarInput = useRef<HTMLInputElement>(null);
  const audioInput = useRef<HTMLInputElement>(null);
  const objectUrlOf = useObjectUrls();

  const run = useStudioRun(desktop);
  const { log, notice } = run;
  const engine = useEngine(desktop, run);
  const cloudSetup = useCloudSetup({ desktop, mode, text, runningEpoch: engine.runningEpoch }, run);
  const { status, progress, progressMessage, result, errorText, logs, stages, taskId, optimizedScript } = run.state;

  useEffect(() => {
    const lines = logLines.current;
    lines?.scrollTo?.({ top: lines.scrollHeight, behavior: 'smooth' });
  }, [logs]);

  const avatar = avatars.find((a) => a.id === avatarId) ?? null;
  const card = engine.models.find((m) => m.id === modelId) ?? engine.models[0];
  const busy = isBusy(status);
  const speech: SpeechInput = { avatarPath: avatar?.imagePath ?? '', audioSource, text, voice, audioPath };

  const addAvatar = (imagePath: string, fileName: string, thumbnail?: string) => {
    const added: Avatar = { id: `custom-${Date.now()}`, name: withoutSuffix(fileName), imagePath, thumbnail, isCustom: true };
    setAvatars((list) => [...list, added]);
    setAvatarId(added.id);
  };

  const pickAvatar = async () => {
    if (!desktop) {
      avatarInput.current?.click();
      return;
    }
    try {
      const path = await chooseFile(IMAGE_FILTER);
      if (!path) return;
      const fileName = fileNameOf(path, 'avatar');
      addAvatar(path, fileName);
      log(`已添加自定义形象: ${fileName}`);
    } catch (err) {
      notice(`选择文件失败: ${failureText(err)}`);
    }
  };

  const onAvatarFile = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    const url = objectUrlOf(file);
    addAvatar(url, fileNameOf(file.name, 'avatar'), url);
  };

  const pickAudio = async () => {
    if (!desktop) {
      audioInput.current?.click();
      return;
    }
    try {
      const path = await chooseFile(AUDIO_FILTER);
      if (!path) return;
      setAudioPath(path);
      setAudioName(fileNameOf(path, 'audio'));
    } catch (err) {
      notice(`选择文件失败: ${failureText(err)}`);
    }
  };

  const onAudioFile = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    setAudioName(file.name);
    setAudioPath(objectUrlOf(file));
  };

  const canPreview = desktop && engine.running && text.trim() !== '';
  const previewSpeech = async () => {
    if (!canPreview) return;
    log('TTS 预览合成中...');
    try {
      const path = await invoke('dh_tts', { text, voice });
      log(`✓ TTS 合成完成: ${path}`);
    } catch (err) {
      log(`✗ TTS 合成失败: ${failureText(err)}`);
    }
  };

  const cloud = mode === 'cloud';
  const engineStatus = engine.status;
  const showStartButton = desktop && !engine.running;

  return (
    <div className="dh-panel">
      <header className="dh-toolbar">
        <div className="dh-toolbar__title">
          <VideoIcon size={18} />
          <span>数字人引擎</span>
          <span className="dh-badge">{cloud ? '自研管线 · 云端模型' : '自研 · 本地推理'}</span>
        </div>
        <div className="dh-modes" role="group">
          <button type="button" className={`dh-mode${cloud ? ' dh-mode--active' : ''}`} onClick={() => setMode('cloud')}>
            云端管线
          </button>
          <button type="button" className={`dh-mode${cloud ? '' : ' dh-mode--active'}`} onClick={() => setMode('local')}>
            本地推理
          </button>
        </div>
        <div className="dh-toolbar__actions">
          {!cloud && (
            <>
              <span className={`dh-engine dh-engine--${engineStatus}`}>
                <span className="dh-engine__dot" />
                {ENGINE_LABEL[engineStatus]}
              </span>
              {engine.running ? (
                <button type="button" className="dh-icon-btn" title="停止引擎" onClick={() => void engine.stop()}>
                  <StopIcon size={15} />
                </button>
              ) : (
                <button
                  type="button"
                  className="dh-icon-btn"
                  title="启动引擎"
                  disabled={engineStatus === 'starting'}
                  onClick={() => void engine.start()}
                >
                  <PlayIcon size={15} />
                </button>
              )}
            </>
          )}
          <button type="button" className="dh-icon-btn" title="引擎设置" onClick={() => setShowSettings((s) => !s)}>
            <SettingsIcon size={15} />
          </button>
          <button type="button" className="dh-icon-btn" title="重置" onClick={run.reset}>
            <RefreshIcon size={15} />
          </button>
        </div>
      </header>

      <div className="dh-body">
        <aside className="dh-sidebar">
          <div className="dh-section__header">
            <h3 className="dh-section__title">数字人形象</h3>
            <button type="button" className="dh-btn dh-btn--ghost" onClick={() => void pickAvatar()}>
              <PlusIcon size={13} /> 添加
            </button>
            <input ref={avatarInput} type="file" accept="image/*" hidden onChange={onAvatarFile} />
          </div>
          <AvatarList avatars={avatars} selectedId={avatarId} onSelect={setAvatarId} />
          {cloud ? (
            <StatusBlock title="云端状态" rows={cloudRows(cloudSetup.provider)} />
          ) : (
            <>
              <StatusBlock title="引擎状态" rows={engineRows(engine.systemInfo)} />
              {showStartButton && (
                <button
                  type="button"
                  className="dh-btn dh-btn--block dh-btn--primary"
                  disabled={engineStatus === 'starting'}
                  onClick={() => void engine.start()}
                >
                  {engineStatus === 'starting' ? '启动中...' : '启动推理引擎'}
                </button>
              )}
            </>
          )}
        </aside>

        <main className="dh-main">
          {showSettings && (
            <SettingsPanel
              mode={mode}
              engineRunning={engine.running}
              engineStarting={engineStatus === 'starting'}
              onDetect={() => void engine.refreshInfo()}
              onStart={() => void engine.start()}
              onStop={() => void engine.stop()}
            />
          )}

          {!cloud && (
            <ModelCards
              models={engine.models}
              selected={modelId}
              canManage={desktop && engine.running}
              download={engine.download}
              onSelect={setModelId}
              onDownload={engine.downloadModel}
              onRefresh={() => void engine.refreshModels()}
            />
          )}

          {cloud && (
            <CloudConfigSection
              providers={cloudSetup.providers}
              providerId={cloudSetup.providerId}
              cloudModel={cloudSetup.cloudModel}
              resolution={cloudSetup.resolution}
              providerKey={cloudSetup.providerKey}
              optimize={cloudSetup.optimize}
              scriptStyle={cloudSetup.scriptStyle}
              styles={cloudSetup.styles}
              llmKey={cloudSetup.llmKey}
              estimate={cloudSetup.estimate}
              onProvider={cloudSetup.chooseProvider}
              onModel={cloudSetup.setCloudModel}
              onResolution={cloudSetup.setResolution}
              onProviderKey={cloudSetup.setProviderKey}
              onConfigure={() => void cloudSetup.configure()}
              onOptimize={cloudSetup.setOptimize}
              onScriptStyle={cloudSetup.setScriptStyle}
              onLlmKey={cloudSetup.setLlmKey}
            />
          )}

          <section className="dh-section dh-audio">
            <h3 className="dh-section__title">音频输入</h3>
            <div className="dh-tabs">
              <button
                type="button"
                className={`dh-tab${audioSource === 'tts' ? ' dh-tab--active' : ''}`}
                onClick={() => setAudioSource('tts')}
              >
                文字转语音 (TTS)
              </button>
              <button
                type="button"
                className={`dh-tab${audioSource === 'upload' ? ' dh-tab--active' : ''}`}
                onClick={() => setAudioSource('upload')}
              >
                上传音频文件
              </button>
            </div>
            {audioSource === 'tts' ? (
              <div className="dh-speech">
                <textarea
                  className="dh-textarea"
                  placeholder="输入要让数字人说的文字..."
                  rows={4}
                  maxLength={TEXT_LIMIT}
                  value={text}
                  onChange={(e) => setText(e.target.value)}
                />
                <div className="dh-speech__controls">
                  <select className="dh-select" aria-label="语音" value={voice} onChange={(e) => setVoice(e.target.value)}>
                    {VOICE_GROUPS.map((group) => (
                      <optgroup key={group.label} label={group.label}>
                        {group.voices.map(([value, label]) => (
                          <option key={value} value={value}>
                            {label}
                          </option>
                        ))}
                      </optgroup>
                    ))}
                  </select>
                  <span className="dh-counter">{`${text.length}/${TEXT_LIMIT}`}</span>
                  <button
                    type="button"
                    className="dh-btn dh-btn--ghost"
                    disabled={!canPreview}
                    onClick={() => void previewSpeech()}
                  >
                    <PlayIcon size={13} /> 预览语音
                  </button>
                </div>
              </div>
            ) : (
              <>
                <button type="button" className="dh-upload" onClick={() => void pickAudio()}>
                  <UploadIcon size={16} />
                  {audioName || '点击选择音频文件 (WAV/MP3, <60s)'}
                </button>
                <input ref={audioInput} type="file" accept="audio/*" hidden onChange={onAudioFile} />
              </>
            )}
          </section>

          {cloud && busy && stages.length > 0 && <PipelineStages stages={stages} />}
          {cloud && cloudSetup.optimize && optimizedScript !== '' && <OptimizedScript original={text} optimized={optimizedScript} />}

          <div className="dh-generate">
            <span className="dh-generate__info">
              {avatar ? `形象: ${avatar.name}` : <span className="dh-warn">请选择数字人形象</span>}
            </span>
            {cloud ? (
              <>
                <span className="dh-generate__info">
                  云端: <b>{cloudSetup.provider?.name ?? cloudSetup.providerId}</b>
                </span>
                <button type="button" className="dh-btn dh-btn--primary" disabled={busy} onClick={() => void run.runPipeline(avatar, speech, engine, cloudSetup)}>
                  {status === 'generating' ? (
                    <>
                      <RefreshIcon size={14} className="dh-spin" /> 管线执行中...
                    </>
                  ) : status === 'preparing' ? (
                    '准备中...'
                  ) : (
                    '启动云端管线'
                  )}
                </button>
                {status === 'generating' && taskId !== '' && (
                  <button type="button" className="dh-btn dh-btn--ghost" onClick={() => void run.cancel()}>
                    取消
                  </button>
                )}
              </>
            ) : (
              <>
                <span className="dh-generate__info">{`模型: ${card.name}`}</span>
                <button
                  type="button"
                  className="dh-btn dh-btn--primary"
                  disabled={busy || (desktop && !engine.running)}
                  onClick={() => void run.generateLocal(avatar, card, speech, engine)}
                >
                  {status === 'generating' ? (
                    <>
                      <RefreshIcon size={14} className="dh-spin" /> 生成中...
                    </>
                  ) : status === 'preparing' ? (
                    '准备中...'
                  ) : desktop && !engine.running ? (
                    '请先启动引擎'
                  ) : (
                    '生成数字人视频'
                  )}
                </button>
              </>
            )}
          </div>


          {errorText !== '' && status !== 'error' && (
            <div className="dh-notice" role="alert">
              {errorText}
            </div>
          )}

          {busy && (
            <section className="dh-section dh-progress">
              <div className="dh-bar">
                <div className="dh-bar__fill" style={{ width: barWidth(progress) }} />
              </div>
              <div className="dh-progress__info">
                <span className="dh-progress__message">{progressMessage}</span>
                <span className="dh-progress__percent">{`${progress}%`}</span>
              </div>
            </section>
          )}

          {logs.length > 0 && (
            <section className="dh-section dh-log">
              <div className="dh-section__header">
                <h3 className="dh-section__title">推理日志</h3>
                <button type="button" className="dh-btn dh-btn--ghost" onClick={run.clearLog}>
                  清除
                </button>
              </div>
              <div className="dh-log__lines" ref={logLines}>
                {logs.map((line, i) => (
                  <div key={i} className="dh-log__line">
                    {line}
                  </div>
                ))}
              </div>
            </section>
          )}


          {status === 'completed' && result && <ResultView result={result} desktop={desktop} onReset={run.reset} />}

          {status === 'error' && (
            <section className="dh-section dh-error">
              <div className="dh-error__text">{errorText}</div>
              <button type="button" className="dh-btn" onClick={run.reset}>
                重试
              </button>
            </section>
          )}
        </main>
      </div>
    </div>
  );
}
