// The digital-human studio: avatar, speech and a video made by the local engine or, by default,
// through the engine's cloud pipeline.
import { useRef, useState, type ChangeEvent } from 'react';
import { invoke, isDesktop } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { PlayIcon, PlusIcon, RefreshIcon, SettingsIcon, StopIcon, VideoIcon } from '../icons/Icons';
import { AudioInput } from './AudioInput';
import { DEFAULT_VOICE, PRESET_AVATARS } from './catalogue';
import { CloudConfigSection, OptimizedScript, PipelineStages, barWidth } from './CloudPanel';
import { AUDIO_FILTER, IMAGE_FILTER, chooseFile, fileNameOf, withoutSuffix } from './file-choice';
import { GenerateBar } from './GenerateBar';

import type { SpeechInput } from './requests';
import { isBusy } from './run-state';
import { RunLog } from './RunLog';
import { cloudRows, engineRows } from './status-rows';
import { AvatarList, ModelCards, ResultView, SettingsPanel, StatusBlock } from './StudioParts';
import type { AudioSource, Avatar, EngineStatus, GenerationMode, ModelType } from './types';
import { useCloudSetup } from './use-cloud-setup';
import { useEngine } from './use-engine';
import { useObjectUrls } from '../../lib/object-urls';
import { ErrorBanner } from '../ui/ErrorBanner';
import { useStudioRun } from './use-studio-run';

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
  const avatarInput = useRef<HTMLInputElement>(null);
  const localFiles = useObjectUrls();

  const run = useStudioRun(desktop);
  const { log, notice } = run;
  const engine = useEngine(desktop, run);
  const cloudSetup = useCloudSetup({ desktop, mode, text, runningEpoch: engine.runningEpoch }, run);
  const { status, progress, progressMessage, result, errorText, logs, stages, taskId, optimizedScript } = run.state;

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
      notice(`选择文件失败: ${textOf(err)}`);
    }
  };

  const onAvatarFile = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    const url = localFiles.make(file);
    addAvatar(url, fileNameOf(file.name, 'avatar'), url);
  };

  const chooseAudio = async () => {
    try {
      const path = await chooseFile(AUDIO_FILTER);
      if (!path) return;
      setAudioPath(path);
      setAudioName(fileNameOf(path, 'audio'));
    } catch (err) {
      notice(`选择文件失败: ${textOf(err)}`);
    }
  };

  const onAudioFile = (file: File) => {
    setAudioName(file.name);
    setAudioPath(localFiles.make(file));
  };

  const canPreview = desktop && engine.running && text.trim() !== '';
  const previewSpeech = async () => {
    if (!canPreview) return;
    log('TTS 预览合成中...');
    try {
      const path = await invoke('dh_tts', { text, voice });
      log(`✓ TTS 合成完成: ${path}`);
    } catch (err) {
      log(`✗ TTS 合成失败: ${textOf(err)}`);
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

          <AudioInput
            desktop={desktop}
            source={audioSource}
            text={text}
            voice={voice}
            audioName={audioName}
            canPreview={canPreview}
            onSource={setAudioSource}
            onText={setText}
            onVoice={setVoice}
            onPreview={() => void previewSpeech()}
            onChooseAudio={() => void chooseAudio()}
            onAudioFile={onAudioFile}
          />

          {cloud && busy && stages.length > 0 && <PipelineStages stages={stages} />}
          {cloud && cloudSetup.optimize && optimizedScript !== '' && <OptimizedScript original={text} optimized={optimizedScript} />}

          <GenerateBar
            cloud={cloud}
            avatarName={avatar?.name ?? null}
            providerName={cloudSetup.provider?.name ?? cloudSetup.providerId}
            modelName={card.name}
            status={status}
            engineMissing={desktop && !engine.running}
            cancellable={taskId !== ''}
            onRun={() => void (cloud ? run.runPipeline(avatar, speech, engine, cloudSetup) : run.generateLocal(avatar, card, speech, engine))}
            onCancel={() => void run.cancel()}
          />

          {errorText !== '' && status !== 'error' && <ErrorBanner name="dh-notice" text={errorText} />}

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

          <RunLog lines={logs} onClear={run.clearLog} />

          {status === 'completed' && result && <ResultView result={result} desktop={desktop} onReset={run.reset} />}

          {status === 'error' && (
            <ErrorBanner name="dh-error" text={errorText}>
              <button type="button" className="dh-btn" onClick={run.reset}>
                重试
              </button>
            </ErrorBanner>
          )}
        </main>
      </div>
    </div>
  );
}
