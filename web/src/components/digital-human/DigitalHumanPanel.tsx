// The digital-human studio: avatar, speech and a video made by the local engine or, by default,
// through the engine's cloud pipeline.
import { useState } from 'react';
import { isDesktop } from '../../lib/desktop-env';
import { ErrorBanner } from '../ui/ErrorBanner';
import { AudioInput } from './AudioInput';
import { CloudConfigSection, OptimizedScript, PipelineStages } from './CloudPanel';
import { GenerateBar } from './GenerateBar';
import { ModelCards } from './ModelCards';
import { RunProgress } from './ProgressBar';
import { demoEngine } from './demo-engine';
import { DESKTOP_LINK } from './engine-link';
import { ResultView } from './ResultView';
import { followedTask, isBusy } from './run-state';
import { RunLog } from './RunLog';
import { SettingsPanel } from './SettingsPanel';
import { StudioSidebar } from './StudioSidebar';
import { StudioToolbar } from './StudioToolbar';
import type { GenerationMode } from './types';
import { useAvatars } from './use-avatars';
import { useCloudSetup } from './use-cloud-setup';
import { useEngine } from './use-engine';
import { useSpeech } from './use-speech';
import { useStudioRun } from './use-studio-run';
import './digital-human.css';

export function DigitalHumanPanel() {
  const desktop = isDesktop();
  const [mode, setMode] = useState<GenerationMode>('cloud');
  const [showSettings, setShowSettings] = useState(false);
  // Outside the desktop program the run talks to a stand-in engine.
  const [link] = useState(() => (desktop ? DESKTOP_LINK : demoEngine()));

  const run = useStudioRun(link);
  const engine = useEngine(desktop, run);
  const avatars = useAvatars(run);
  const speech = useSpeech(desktop, engine.running, run);
  const cloudSetup = useCloudSetup({ desktop, mode, text: speech.text, runningEpoch: engine.runningEpoch }, run);
  const { status, progress, progressMessage, result, errorText, logs, stages, optimizedScript } = run.state;

  const cloud = mode === 'cloud';
  const busy = isBusy(status);
  const avatar = avatars.selected;
  const startRun = () => {
    const input = speech.inputFor(avatar);
    const known = { desktop, engineRunning: engine.running };
    if (!cloud) {
      run.generateLocal({ avatar, card: engine.card, speech: input, ...known });
      return;
    }
    const { provider, choice, state } = cloudSetup;
    run.runPipeline(
      { avatar, speech: input, provider, providerKey: state.providerKey, choice, ...known },
      { launchEngine: engine.launch, loadProviders: cloudSetup.loadProviders, configure: cloudSetup.configure },
    );
  };

  return (
    <div className="dh-panel">
      <StudioToolbar
        mode={mode}
        onMode={setMode}
        engine={engine}
        onToggleSettings={() => setShowSettings((s) => !s)}
        onReset={run.reset}
      />

      <div className="dh-body">
        <StudioSidebar desktop={desktop} cloud={cloud} avatars={avatars} provider={cloudSetup.provider} engine={engine} />

        <main className="dh-main">
          {showSettings && <SettingsPanel mode={mode} engine={engine} />}
          {!cloud && <ModelCards engine={engine} canManage={desktop && engine.running} />}
          {cloud && <CloudConfigSection setup={cloudSetup} />}
          <AudioInput desktop={desktop} speech={speech} />

          {cloud && busy && stages.length > 0 && <PipelineStages stages={stages} />}
          {cloud && cloudSetup.state.optimize && optimizedScript !== '' && <OptimizedScript original={speech.text} optimized={optimizedScript} />}

          <GenerateBar
            cloud={cloud}
            avatarName={avatar?.name ?? null}
            providerName={cloudSetup.provider?.name ?? cloudSetup.state.providerId}
            modelName={engine.card.name}
            status={status}
            engineMissing={desktop && !engine.running}
            cancellable={followedTask(run.state) !== null}
            onRun={startRun}
            onCancel={run.cancel}
          />

          {errorText !== '' && status !== 'error' && <ErrorBanner name="dh-notice" text={errorText} />}
          {busy && <RunProgress percent={progress} message={progressMessage} />}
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
