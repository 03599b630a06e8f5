// The cloud pipeline's set-up: providers, models, keys, script styles and the cost estimate.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { CostEstimate } from '../../lib/native-records';
import { listFrom } from './replies';
import { estimateSeconds } from './requests';
import type { CloudProvider, GenerationMode, ScriptStyle } from './types';
import type { CloudSetup, RunReport } from './studio-ports';

// The estimate is asked once the text has stopped changing for this long.
const ESTIMATE_SETTLE_MS = 400;

export interface CloudContext {
  desktop: boolean;
  mode: GenerationMode;
  text: string;
  runningEpoch: number;
}

export function useCloudSetup({ desktop, mode, text, runningEpoch }: CloudContext, report: RunReport): CloudSetup {
  const { log, notice } = report;
  const [providers, setProviders] = useState<CloudProvider[]>([]);
  const [providerId, setProviderId] = useState('aliyun_wan');
  const [cloudModel, setCloudModel] = useState('emo');
  const [providerKey, setProviderKey] = useState('');
  const [llmKey, setLlmKey] = useState('');
  const [optimize, setOptimize] = useState(true);
  const [scriptStyle, setScriptStyle] = useState('natural');
  const [styles, setStyles] = useState<ScriptStyle[]>([]);
  const [resolution, setResolution] = useState('480p');
  const [estimate, setEstimate] = useState<CostEstimate | null>(null);
  const providerLoad = useRef(0);

  const loadProviders = useCallback(async (): Promise<CloudProvider[] | null> => {
    const load = ++providerLoad.current;
    try {
      const list = listFrom<CloudProvider>(await invoke('dh_list_cloud_providers'), 'providers');
      if (load === providerLoad.current) setProviders(list);
      return list;
    } catch (err) {
      if (load === providerLoad.current) log(`加载云端提供商失败: ${textOf(err)}`);
      return null;
    }
  }, [log]);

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

  const configure = async () => {
    if (!desktop || providerKey === '') return;
    try {
      await invoke('dh_configure_cloud_provider', { providerId, config: { api_key: providerKey } });
      log(`✓ ${providerId} 配置成功`);
      await loadProviders();
    } catch (err) {
      const reason = textOf(err);
      notice(`配置失败: ${reason}`);
      log(`✗ 配置失败: ${reason}`);
    }
  };

  const chooseProvider = (id: string) => {
    setProviderId(id);
    const first = providers.find((p) => p.id === id)?.models[0];
    if (first) setCloudModel(first.id);
  };

  return {
    providers,
    providerId,
    provider: providers.find((p) => p.id === providerId),
    cloudModel,
    resolution,
    providerKey,
    llmKey,
    optimize,
    scriptStyle,
    styles,
    estimate,
    choice: { providerId, modelName: cloudModel, resolution, optimize, scriptStyle, llmApiKey: llmKey },
    chooseProvider,
    setCloudModel,
    setResolution,
    setProviderKey,
    setLlmKey,
    setOptimize,
    setScriptStyle,
    loadProviders,
    configure,
  };
}
