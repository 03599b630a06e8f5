// Carries out the cloud set-up's requests: the provider and style lists, the estimate once the
// text settles, and a provider's configuration. Each answer is decoded where it comes in and fed
// to the set-up's steps; only the newest request of each kind is answered.
import { useEffect, useState } from 'react';
import { commandReply } from '../../lib/command-reply';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { cloudProviders, costEstimate, scriptStyles, type CloudProvider } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { useLatest } from '../../lib/use-latest';
import { useLiveState } from '../../lib/use-live-state';
import { INITIAL_CLOUD, cloudChoice, cloudStep, selectedProvider, type CloudEffect, type CloudEvent } from './cloud-state';
import type { CloudSetup, RunReport } from './studio-ports';
import type { GenerationMode } from './types';

// The estimate is asked once the text has stopped changing for this long.
const ESTIMATE_SETTLE_MS = 400;

export interface CloudView {
  desktop: boolean;
  mode: GenerationMode;
  text: string;
  // Counts the moments the engine was seen becoming running.
  runningEpoch: number;
}

export function useCloudSetup({ desktop, mode, text, runningEpoch }: CloudView, report: RunReport): CloudSetup {
  const [state, live, setState] = useLiveState(INITIAL_CLOUD);
  const providerLoads = useNewestRequest();
  const styleLoads = useNewestRequest();
  const estimates = useNewestRequest();
  const reporter = useLatest(report);

  // Made once: it reads the set-up through `live` and reaches everything else through refs.
  const [setup] = useState(() => {
    const send = (event: CloudEvent) => {
      const { state: next, effects } = cloudStep(live.current, event);
      setState(next);
      effects.forEach(carryOut);
    };

    // Its caller gets the list even when a newer load has come since; only the newest is shown.
    const loadProviders = async (): Promise<CloudProvider[] | null> => {
      const signal = providerLoads.next();
      try {
        const providers = await commandReply('dh_list_cloud_providers', cloudProviders, invoke('dh_list_cloud_providers'));
        if (!signal.aborted) send({ type: 'providers-listed', providers });
        return providers;
      } catch (error) {
        if (!signal.aborted) {
          send({ type: 'providers-failed' });
          reporter.current.log(`加载云端提供商失败: ${textOf(error)}`);
        }
        return null;
      }
    };

    const askEstimate = (ask: Extract<CloudEffect, { type: 'ask-estimate' }>) => {
      const signal = estimates.next();
      const timer = setTimeout(async () => {
        const { providerId, modelName, durationSeconds } = ask;
        try {
          const reply = invoke('dh_estimate_cost', { providerId, modelName, durationSeconds });
          const estimate = await commandReply('dh_estimate_cost', costEstimate, reply);
          if (!signal.aborted) send({ type: 'estimated', estimate });
        } catch {
          if (!signal.aborted) send({ type: 'estimated', estimate: null });
        }
      }, ESTIMATE_SETTLE_MS);
      signal.addEventListener('abort', () => clearTimeout(timer));
    };

    const carryOut = (effect: CloudEffect) => {
      switch (effect.type) {
        case 'list-providers':
          void loadProviders();
          return;
        case 'list-styles': {
          const signal = styleLoads.next();
          commandReply('dh_list_script_styles', scriptStyles, invoke('dh_list_script_styles')).then(
            (styles) => !signal.aborted && send({ type: 'styles-listed', styles }),
            () => undefined,
          );
          return;
        }
        case 'ask-estimate':
          askEstimate(effect);
          return;
        case 'drop-estimate':
          estimates.abort();
      }
    };

    // Never rejects: the outcome goes to the log, a failure also beside the run.
    const configure = async (providerId: string, key: string) => {
      if (key === '') return;
      const { log, notice } = reporter.current;
      try {
        await invoke('dh_configure_cloud_provider', { providerId, config: { api_key: key } });
        log(`✓ ${providerId} 配置成功`);
      } catch (error) {
        const reason = textOf(error);
        notice(`配置失败: ${reason}`);
        log(`✗ 配置失败: ${reason}`);
        return;
      }
      await loadProviders();
    };

    return { send, loadProviders, configure };
  });

  const cloud = mode === 'cloud';
  useEffect(() => setup.send({ type: 'shown', desktop, cloud }), [setup, desktop, cloud, runningEpoch]);
  useEffect(
    () => setup.send({ type: 'estimate-wanted', context: { desktop, cloud, text } }),
    [setup, desktop, cloud, text, state.providerId, state.cloudModel, runningEpoch],
  );

  return {
    state,
    provider: selectedProvider(state),
    choice: cloudChoice(state),
    choose: setup.send,
    loadProviders: setup.loadProviders,
    configure: setup.configure,
  };
}
