// The local engine as the studio sees it: its status, machine record and model cards with the one
// chosen, the start and stop controls and the one model download.
import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { commandReply } from '../../lib/command-reply';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { engineModels, engineSystemInfo, type EngineSystemInfo } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { DEFAULT_MODELS } from './catalogue';
import { currentDownload, onDownloadFinished, startDownload, subscribeDownload } from './download-job';
import { withInstalled } from './replies';
import type { EngineStatus, ModelInfo, ModelType } from './types';
import type { Engine, RunReport } from './studio-ports';

export function useEngine(desktop: boolean, report: RunReport): Engine {
  const { log, notice } = report;
  const [status, setStatus] = useState<EngineStatus>('stopped');
  const [runningEpoch, setRunningEpoch] = useState(0);
  const [systemInfo, setSystemInfo] = useState<EngineSystemInfo | null>(null);
  const [models, setModels] = useState<ModelInfo[]>(() => [...DEFAULT_MODELS]);
  const [modelId, setModelId] = useState<ModelType>('musetalk');
  const download = useSyncExternalStore(subscribeDownload, currentDownload);
  // Only the newest answer of each kind counts: a stop drops a machine record still on its way.
  const healthAsks = useNewestRequest();
  const infoAsks = useNewestRequest();
  const modelAsks = useNewestRequest();

  const markRunning = useCallback(() => {
    setStatus('running');
    setRunningEpoch((n) => n + 1);
  }, []);

  const refreshSystemInfo = useCallback(async () => {
    const signal = infoAsks.next();
    try {
      const info = await commandReply('dh_system_info', engineSystemInfo, invoke('dh_system_info'));
      if (!signal.aborted) setSystemInfo(info);
    } catch (err) {
      if (!signal.aborted) console.error('获取系统信息失败:', err);
    }
  }, [infoAsks]);

  const refreshModels = useCallback(async () => {
    const signal = modelAsks.next();
    try {
      const list = await commandReply('dh_list_models', engineModels, invoke('dh_list_models'));
      if (!signal.aborted) setModels((cards) => withInstalled(cards, list));
    } catch (err) {
      if (!signal.aborted) console.error('获取模型列表失败:', err);
    }
  }, [modelAsks]);

  const refreshInfo = useCallback(async () => {
    await refreshSystemInfo();
    await refreshModels();
  }, [refreshSystemInfo, refreshModels]);

  useEffect(() => {
    const stopFinish = onDownloadFinished(({ modelType, error }) => {
      if (error === null) {
        log(`✓ 模型下载完成: ${modelType}`);
        void refreshModels();
      } else {
        log(`✗ 模型下载失败: ${error}`);
        notice(`模型下载失败: ${error}`);
      }
    });
    if (desktop) {
      const signal = healthAsks.next();
      invoke('dh_health_check').then(
        (ok) => {
          if (signal.aborted) return;
          if (ok === true) {
            markRunning();
            void refreshInfo();
          } else {
            setStatus('stopped');
          }
        },
        () => !signal.aborted && setStatus('stopped'),
      );
    }
    return () => {
      healthAsks.abort();
      stopFinish();
    };
  }, [desktop, log, notice, markRunning, refreshInfo, refreshModels, healthAsks]);

  const launch = useCallback(async () => {
    await invoke('dh_start_engine');
    markRunning();
  }, [markRunning]);

  const start = async () => {
    setStatus('starting');
    log('正在启动数字人推理引擎...');
    try {
      await launch();
      log('✓ 推理引擎已启动');
      void refreshInfo();
    } catch (err) {
      const reason = textOf(err);
      setStatus('error');
      notice(`引擎启动失败: ${reason}`);
      log(`✗ 引擎启动失败: ${reason}`);
    }
  };

  const stop = async () => {
    try {
      await invoke('dh_stop_engine');
      infoAsks.abort();
      setStatus('stopped');
      setSystemInfo(null);
      log('推理引擎已停止');
    } catch (err) {
      notice(`停止引擎失败: ${textOf(err)}`);
    }
  };

  const downloadModel = (id: ModelType) => {
    if (!desktop || !startDownload(id)) return;
    log(`开始下载模型: ${id}`);
  };

  return {
    status,
    running: status === 'running',
    runningEpoch,
    systemInfo,
    models,
    modelId,
    card: models.find((m) => m.id === modelId) ?? models[0],
    selectModel: setModelId,
    download,
    launch,
    start,
    stop,
    refreshInfo,
    refreshModels,
    downloadModel,
  };
}
