// The digital-human studio: avatar, speech and a video made by the local engine or, by default,
// through the engine's cloud pipeline.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type ChangeEvent } from 'react';
import { invoke, isDesktop, onDesktopEvent } from '../../lib/desktop-env';
import { PlayIcon, PlusIcon, RefreshIcon, SettingsIcon, StopIcon, UploadIcon, VideoIcon } from '../icons/Icons';
import { DEFAULT_MODELS, DEFAULT_VOICE, PRESET_AVATARS, VOICE_GROUPS, simulatedSteps } from './catalogue';
import { cloudRunProblem, localRunProblem } from './checks';
import { CloudConfigSection, OptimizedScript, PipelineStages, barWidth } from './CloudPanel';
import { currentDownload, onDownloadFinished, startDownload, subscribeDownload } from './download-job';
import { AUDIO_FILTER, IMAGE_FILTER, chooseFile, fileNameOf, withoutSuffix } from './file-choice';
import {
  failureText,
  fractionToPercent,
  fromGenerationReply,
  listFrom,
  pipelineErrorText,
  pipelineOutcome,
  withInstalled,
} from './replies';
import { buildLocalRequest, buildPipelineRequest, estimateSeconds, type SpeechInput } from './requests';
import { pendingStages, applyStageProgress } from './stages';
import { cloudRows, engineRows } from './status-rows';
import { AvatarList, ModelCards, ResultView, SettingsPanel, StatusBlock } from './StudioParts';
import type {
  AudioSource,
  Avatar,
  CloudProvider,
  CostEstimate,
  EngineStatus,
  GenerateProgressEvent,
  GenerationMode,
  GenerationResult,
  GenerationStatus,
  ModelInfo,
  ModelType,
  PipelineDoneEvent,
  PipelineErrorEvent,
  PipelineProgressEvent,
  PipelineStageProgress,
  ScriptStyle,
  SystemInfo,
} from './types';
import { PipelineTaskFilter, type TaskEvent } from './task-events';

const TEXT_LIMIT = 500;
// The estimate is asked once the text has stopped changing for this long.
const ESTIMATE_SETTLE_MS = 400;

const ENGINE_LABEL: Record<EngineStatus, string> = { running: '运行中', starting: '启动中', error: '错误', stopped: '未启动' };

interface PendingEvent extends TaskEvent {
  apply: () => void;
}

const asText = (value: unknown): string => (typeof value === 'string' ? value : '');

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
  const [status, setStatus] = useState<GenerationStatus>('idle');
  const [progress, setProgress] = useState(0);
  const [progressMessage, setProgressMessage] = useState('');
  const [result, setResult] = useState<GenerationResult | null>(null);
  const [errorText, setErrorText] = useState('');
  const [logs, setLogs] = useState<string[]>([]);
  const [showSettings, setShowSettings] = useState(false);
  const [mode, setMode] = useState<GenerationMode>('cloud');
  const [engineStatus, setEngineStatus] = useState<EngineStatus>('stopped');
  // Counts the moments the engine was seen becoming running; what depends on a running engine reloads then.
  const [runningEpoch, setRunningEpoch] = useState(0);
  const [systemInfo, setSystemInfo] = useState<SystemInfo | null>(null);
  const [models, setModels] = useState<ModelInfo[]>(() => [...DEFAULT_MODELS]);
  const download = useSyncExternalStore(subscribeDownload, currentDownload);

  const [providers, setProviders] = useState<CloudProvider[]>([]);
  const [providerId, setProviderId] = useState('aliyun_wan');
  const [cloudModel, setCloudModel] = useState('emo');
  const [providerKey, setProviderKey] = useState('');
  const [llmKey, setLlmKey] = useState('');
  const [optimize, setOptimize] = useState(true);
  const [scriptStyle, setScriptStyle] = useState('natural');
  const [styles, setStyles] = useState<ScriptStyle[]>([]);
  const [resolution, setResolution] = useState('480p');
  const [stages, setStages] = useState<PipelineStageProgress[]>([]);
  const [taskId, setTaskId] = useState('');
  const [optimizedScript, setOptimizedScript] = useState('');
  const [estimate, setEstimate] = useState<CostEstimate | null>(null);

  const runResolution = useRef('480p');
  const pipelineFilter = useRef(new PipelineTaskFilter<PendingEvent>());
  // `dh-progress` carries no task id: it counts only while this view's local run awaits its reply.
  const localRunning = useRef(false);
  const providerLoad = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const objectUrls = useRef<string[]>([]);
  const alive = useRef(true);
  const logLines = useRef<HTMLDivElement>(null);
  const avatarInput = useRef<HTMLInputElement>(null);
  const audioInput = useRef<HTMLInputElement>(null);

  const avatar = avatars.find((a) => a.id === avatarId) ?? null;
  const card = models.find((m) => m.id === modelId) ?? models[0];
  const provider = providers.find((p) => p.id === providerId);
  const engineRunning = engineStatus === 'running';
  const busy = status === 'preparing' || status === 'generating';

  const log = useCallback((message: string) => {
    setLogs((lines) => [...lines, `[${new Date().toLocaleTimeString()}] ${message}`]);
  }, []);

  const markRunning = useCallback(() => {
    setEngineStatus('running');
    setRunningEpoch((n) => n + 1);
  }, []);

  const refreshSystemInfo = useCallback(async () => {
    try {
      setSystemInfo(await invoke('dh_system_info'));
    } catch (err) {
      console.error('获取系统信息失败:', err);
    }
  }, []);

  const refreshModels = useCallback(async () => {
    try {
      const list = await invoke('dh_list_models');
      if (Array.isArray(list)) setModels((cards) => withInstalled(cards, list));
    } catch (err) {
      console.error('获取模型列表失败:', err);
    }
  }, []);

  const refreshEngineInfo = useCallback(async () => {
    await refreshSystemInfo();
    await refreshModels();
  }, [refreshSystemInfo, refreshModels]);

  // Resolves with the list, or null when it failed; only the newest load is shown.
  const loadProviders = useCallback(async (): Promise<CloudProvider[] | null> => {
    const load = ++providerLoad.current;
    try {
      const list = listFrom<CloudProvider>(await invoke('dh_list_cloud_providers'), 'providers');
      if (load === providerLoad.current) setProviders(list);
      return list;
    } catch (err) {
      if (load === providerLoad.current) log(`加载云端提供商失败: ${failureText(err)}`);
      return null;
    }
  }, [log]);

  const sleep = (ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        resolve();
      }, ms);
      timers.current.add(timer);
    });

  const failPipeline = useCallback(
    (error: string) => {
      setErrorText(error);
      setStatus('error');
      log(`✗ 管线失败: ${error}`);
    },
    [log],
  );

  // Applies a pipeline event now when it is the followed task's, keeps it while the run's id is unknown.
  const routePipelineEvent = useCallback((taskIdOfEvent: unknown, apply: () => void) => {
    const event: PendingEvent = { task_id: taskIdOfEvent, apply };
    if (pipelineFilter.current.accept(event)) apply();
  }, []);

  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    const urls = objectUrls.current;
    const stopFinish = onDownloadFinished(({ modelType, error }) => {
      if (error === null) {
        log(`✓ 模型下载完成: ${modelType}`);
        void refreshModels();
      } else {
        log(`✗ 模型下载失败: ${error}`);
        setErrorText(`模型下载失败: ${error}`);
      }
    });
    if (!desktop) {
      return () => {
        alive.current = false;
        stopFinish();
        pending.forEach(clearTimeout);
        urls.forEach((url) => URL.revokeObjectURL(url));
      };
    }
    invoke('dh_health_check').then(
      (ok) => {
        if (!alive.current) return;
        if (ok === true) {
          markRunning();
          void refreshEngineInfo();
        } else {
          setEngineStatus('stopped');
        }
      },
      () => alive.current && setEngineStatus('stopped'),
    );
    const stops = [
      onDesktopEvent<GenerateProgressEvent>('dh-progress', (event) => {
        if (!localRunning.current || !event) return;
        if (event.progress !== undefined && event.progress !== null) setProgress(fractionToPercent(event.progress));
        if (asText(event.message)) setProgressMessage(asText(event.message));
      }),
      onDesktopEvent<PipelineProgressEvent>('dh-pipeline-progress', (event) =>
        routePipelineEvent(event?.task_id, () => {
          const percent = typeof event.progress === 'number' ? event.progress : 0;
          const stage = asText(event.stage);
          const message = asText(event.message);
          setProgress(percent);
          setProgressMessage(message);
          log(`[${stage}] ${message}`);
          setStages((list) => applyStageProgress(list, stage, percent, message));
        }),
      ),
      onDesktopEvent<PipelineDoneEvent>('dh-pipeline-done', (event) =>
        routePipelineEvent(event?.task_id, () => {
          const outcome = pipelineOutcome(event.status, event.result, event.error, runResolution.current);
          if (!outcome.ok) return failPipeline(outcome.error);
          setResult(outcome.result);
          setOptimizedScript(outcome.optimizedScript);
          setStatus('completed');
          log('✓ 云端管线执行完成');
        }),
      ),
      onDesktopEvent<PipelineErrorEvent>('dh-pipeline-error', (event) =>
        routePipelineEvent(event?.task_id, () => failPipeline(pipelineErrorText(event.error))),
      ),
    ];
    return () => {
      alive.current = false;
      stops.forEach((stop) => stop());
      stopFinish();
      pending.forEach(clearTimeout);
      urls.forEach((url) => URL.revokeObjectURL(url));
    };
  }, [desktop, log, markRunning, refreshEngineInfo, refreshModels, routePipelineEvent, failPipeline]);

  useEffect(() => {
    const lines = logLines.current;
    lines?.scrollTo?.({ top: lines.scrollHeight, behavior: 'smooth' });
  }, [logs]);

  // Providers and styles: on entering cloud mode, and again whenever the engine becomes running.
  useEffect(() => {
    if (!desktop || mode !== 'cloud') return undefined;
    let current = true;
    void loadProviders().then((list) => {
      const configured = list?.find((p) => p.configured);
      if (current && configured) setProviderId(configured.id);
    });
    invoke('dh_list_script_styles').then(
      (reply) => current && setStyles(listFrom<ScriptStyle>(reply, 'styles')),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [desktop, mode, runningEpoch, loadProviders]);

  // Only the reply to the newest question counts; a question waits until the text settles.
  useEffect(() => {
    if (!desktop || mode !== 'cloud' || providerId === '' || text === '') {
      setEstimate(null);
      return undefined;
    }
    let current = true;
    const timer = setTimeout(() => {
      invoke('dh_estimate_cost', {
        providerId,
        modelName: cloudModel,
        durationSeconds: estimateSeconds(text),
      }).then(
        (reply) => current && setEstimate(reply),
        () => current && setEstimate(null),
      );
    }, ESTIMATE_SETTLE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [desktop, mode, text, providerId, cloudModel, runningEpoch]);

  const speech = (): SpeechInput => ({
    avatarPath: avatar?.imagePath ?? '',
    audioSource,
    text,
    voice,
    audioPath,
  });

  const startEngine = async () => {
    setEngineStatus('starting');
    log('正在启动数字人推理引擎...');
    try {
      await invoke('dh_start_engine');
      markRunning();
      log('✓ 推理引擎已启动');
      void refreshEngineInfo();
    } catch (err) {
      const reason = failureText(err);
      setEngineStatus('error');
      setErrorText(`引擎启动失败: ${reason}`);
      log(`✗ 引擎启动失败: ${reason}`);
    }
  };

  const stopEngine = async () => {
    try {
      await invoke('dh_stop_engine');
      setEngineStatus('stopped');
      setSystemInfo(null);
      log('推理引擎已停止');
    } catch (err) {
      setErrorText(`停止引擎失败: ${failureText(err)}`);
    }
  };

  const downloadModel = (id: ModelType) => {
    if (!desktop || !startDownload(id)) return;
    log(`开始下载模型: ${id}`);
  };

  const objectUrlOf = (file: File) => {
    const url = URL.createObjectURL(file);
    objectUrls.current.push(url);
    return url;
  };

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
      setErrorText(`选择文件失败: ${failureText(err)}`);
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
      setErrorText(`选择文件失败: ${failureText(err)}`);
    }
  };

  const onAudioFile = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    setAudioName(file.name);
    setAudioPath(objectUrlOf(file));
  };

  const beginRun = (clearStages: boolean) => {
    setErrorText('');
    setStatus('preparing');
    setProgress(0);
    setProgressMessage('');
    setResult(null);
    setLogs([]);
    if (clearStages) {
      setStages([]);
      setOptimizedScript('');
    }
  };

  const generateLocal = async () => {
    const problem = localRunProblem({ avatar, audioSource, text, audioPath, card, desktop });
    if (problem || !avatar) {
      setErrorText(problem ?? '');
      return;
    }
    beginRun(false);
    log('初始化数字人引擎...');
    log(`模型: ${card.name}`);
    log(`形象: ${avatar.name}`);
    log(`音频源: ${audioSource === 'tts' ? 'TTS 语音合成' : '上传音频'}`);
    if (desktop && !engineRunning) {
      setErrorText('推理引擎未启动，请先启动引擎');
      setStatus('error');
      log('✗ 推理引擎未启动');
      return;
    }
    setStatus('generating');
    if (!desktop) {
      for (const [percent, message] of simulatedSteps(audioSource)) {
        setProgress(percent);
        setProgressMessage(message);
        log(message);
        await sleep(400 + Math.random() * 300);
        if (!alive.current) return;
      }
      setResult({
        videoPath: `/tmp/pelkin_digital_human_${Date.now()}.mp4`,
        duration: 15,
        resolution: '1080p',
        modelUsed: card.name,
        processingTime: 8.5,
      });
      setStatus('completed');
      log('✓ 数字人视频生成成功');
      return;
    }
    log('正在发送生成请求...');
    localRunning.current = true;
    try {
      const reply = await invoke('dh_generate', { request: buildLocalRequest(speech(), card.id) });
      setResult(fromGenerationReply(reply));
      setStatus('completed');
      log('✓ 数字人视频生成成功');
    } catch (err) {
      const reason = failureText(err);
      setErrorText(reason);
      setStatus('error');
      log(`✗ 错误: ${reason}`);
    } finally {
      localRunning.current = false;
    }
  };

  const previewSpeech = async () => {
    if (!desktop || !engineRunning || text.trim() === '') return;
    log('TTS 预览合成中...');
    try {
      const path = await invoke('dh_tts', { text, voice });
      log(`✓ TTS 合成完成: ${path}`);
    } catch (err) {
      log(`✗ TTS 合成失败: ${failureText(err)}`);
    }
  };

  const configureProvider = async () => {
    if (!desktop || providerKey === '') return;
    try {
      await invoke('dh_configure_cloud_provider', { providerId, config: { api_key: providerKey } });
      log(`✓ ${providerId} 配置成功`);
      await loadProviders();
    } catch (err) {
      const reason = failureText(err);
      setErrorText(`配置失败: ${reason}`);
      log(`✗ 配置失败: ${reason}`);
    }
  };

  const runPipeline = async () => {
    const problem = cloudRunProblem({ avatar, text, provider, providerKey });
    if (problem) {
      setErrorText(problem);
      return;
    }
    const filter = pipelineFilter.current;
    const run = filter.begin();
    beginRun(true);
    setTaskId('');
    log('启动自研编排管线...');
    log(`提供商: ${provider?.name ?? providerId}`);
    log(`模型: ${cloudModel}`);
    // The engine keeps the provider settings, so it has to run before the typed key can reach it;
    // a freshly started engine also lists the providers anew.
    let listed = provider;
    if (desktop && !engineRunning) {
      log('正在启动编排服务（云端模式，无需 GPU）...');
      try {
        await invoke('dh_start_engine');
        markRunning();
        log('✓ 编排服务已启动');
        listed = (await loadProviders())?.find((p) => p.id === providerId);
      } catch (err) {
        if (!filter.isCurrent(run)) return;
        filter.abandon();
        const reason = failureText(err);
        setErrorText(`编排服务启动失败: ${reason}`);
        setStatus('error');
        log(`✗ 编排服务启动失败: ${reason}`);
        return;
      }
    }
    if (!filter.isCurrent(run)) return;
    if (providerKey !== '' && listed && !listed.configured) await configureProvider();
    if (!filter.isCurrent(run)) return;
    setStatus('generating');
    log('正在提交管线任务...');
    runResolution.current = resolution;
    const request = buildPipelineRequest(speech(), {
      providerId,
      modelName: cloudModel,
      resolution,
      optimize,
      scriptStyle,
      llmApiKey: llmKey,
    });
    try {
      const reply = await invoke('dh_pipeline_run', { request });
      const id = asText(reply?.task_id);
      const early = filter.resolve(run, id);
      if (!early) return;
      setTaskId(id);
      log(`管线任务已创建: ${id}`);
      setStages(pendingStages());
      early.forEach((event) => event.apply());
    } catch (err) {
      if (!filter.isCurrent(run)) return;
      filter.abandon();
      const reason = failureText(err);
      setErrorText(reason);
      setStatus('error');
      log(`✗ 管线启动失败: ${reason}`);
    }
  };

  const cancelPipeline = async () => {
    const id = taskId;
    try {
      // The native poller goes on: the task's later events, its end among them, still reach the view.
      await invoke('dh_pipeline_cancel', { taskId: id });
      log('管线任务已取消');
      setStatus('idle');
    } catch (err) {
      setErrorText(`取消失败: ${failureText(err)}`);
    }
  };

  const reset = () => {
    pipelineFilter.current.abandon();
    setStatus('idle');
    setProgress(0);
    setResult(null);
    setErrorText('');
    setLogs([]);
    setStages([]);
    setOptimizedScript('');
    setTaskId('');
  };

  const chooseProvider = (id: string) => {
    setProviderId(id);
    const first = providers.find((p) => p.id === id)?.models[0];
    if (first) setCloudModel(first.id);
  };

  const cloud = mode === 'cloud';
  const showStartButton = desktop && !engineRunning;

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
              {engineRunning ? (
                <button type="button" className="dh-icon-btn" title="停止引擎" onClick={() => void stopEngine()}>
                  <StopIcon size={15} />
                </button>
              ) : (
                <button
                  type="button"
                  className="dh-icon-btn"
                  title="启动引擎"
                  disabled={engineStatus === 'starting'}
                  onClick={() => void startEngine()}
                >
                  <PlayIcon size={15} />
                </button>
              )}
            </>
          )}
          <button type="button" className="dh-icon-btn" title="引擎设置" onClick={() => setShowSettings((s) => !s)}>
            <SettingsIcon size={15} />
          </button>
          <button type="button" className="dh-icon-btn" title="重置" onClick={reset}>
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
            <StatusBlock title="云端状态" rows={cloudRows(provider)} />
          ) : (
            <>
              <StatusBlock title="引擎状态" rows={engineRows(systemInfo)} />
              {showStartButton && (
                <button
                  type="button"
                  className="dh-btn dh-btn--block dh-btn--primary"
                  disabled={engineStatus === 'starting'}
                  onClick={() => void startEngine()}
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
              engineRunning={engineRunning}
              engineStarting={engineStatus === 'starting'}
              onDetect={() => void refreshEngineInfo()}
              onStart={() => void startEngine()}
              onStop={() => void stopEngine()}
            />
          )}

          {!cloud && (
            <ModelCards
              models={models}
              selected={modelId}
              canManage={desktop && engineRunning}
              download={download}
              onSelect={setModelId}
              onDownload={downloadModel}
              onRefresh={() => void refreshModels()}
            />
          )}

          {cloud && (
            <CloudConfigSection
              providers={providers}
              providerId={providerId}
              cloudModel={cloudModel}
              resolution={resolution}
              providerKey={providerKey}
              optimize={optimize}
              scriptStyle={scriptStyle}
              styles={styles}
              llmKey={llmKey}
              estimate={estimate}
              onProvider={chooseProvider}
              onModel={setCloudModel}
              onResolution={setResolution}
              onProviderKey={setProviderKey}
              onConfigure={() => void configureProvider()}
              onOptimize={setOptimize}
              onScriptStyle={setScriptStyle}
              onLlmKey={setLlmKey}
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
                    disabled={!desktop || !engineRunning || text.trim() === ''}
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
          {cloud && optimize && optimizedScript !== '' && <OptimizedScript original={text} optimized={optimizedScript} />}

          <div className="dh-generate">
            <span className="dh-generate__info">
              {avatar ? `形象: ${avatar.name}` : <span className="dh-warn">请选择数字人形象</span>}
            </span>
            {cloud ? (
              <>
                <span className="dh-generate__info">
                  云端: <b>{provider?.name ?? providerId}</b>
                </span>
                <button type="button" className="dh-btn dh-btn--primary" disabled={busy} onClick={() => void runPipeline()}>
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
                  <button type="button" className="dh-btn dh-btn--ghost" onClick={() => void cancelPipeline()}>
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
                  disabled={busy || (desktop && !engineRunning)}
                  onClick={() => void generateLocal()}
                >
                  {status === 'generating' ? (
                    <>
                      <RefreshIcon size={14} className="dh-spin" /> 生成中...
                    </>
                  ) : status === 'preparing' ? (
                    '准备中...'
                  ) : desktop && !engineRunning ? (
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
                <button type="button" className="dh-btn dh-btn--ghost" onClick={() => setLogs([])}>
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

          {status === 'completed' && result && <ResultView result={result} desktop={desktop} onReset={reset} />}

          {status === 'error' && (
            <section className="dh-section dh-error">
              <div className="dh-error__text">{errorText}</div>
              <button type="button" className="dh-btn" onClick={reset}>
                重试
              </button>
            </section>
          )}
        </main>
      </div>
    </div>
  );
}
