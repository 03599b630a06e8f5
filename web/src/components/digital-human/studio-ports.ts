// What the studio's hooks offer each other and the panel: the run's report, the engine, the cloud
// set-up, the avatars, the speech and the run. Each hook implements one of these and names the others only here.
import type { AudioSource, CostEstimate, EngineSystemInfo } from '../../lib/native-records';
import type { DownloadState } from './download-job';
import type { RunState } from './run-state';
import type { CloudChoice, SpeechInput } from './requests';
import type { Avatar, CloudProvider, EngineStatus, ModelInfo, ModelType, ScriptStyle } from './types';

export interface RunReport {
  log(message: string): void;
  // An error text shown beside the run, whatever its status.
  notice(error: string): void;
}

export interface Engine {
  status: EngineStatus;
  running: boolean;
  // Counts the moments the engine was seen becoming running; what depends on a running engine reloads then.
  runningEpoch: number;
  systemInfo: EngineSystemInfo | null;
  models: ModelInfo[];
  modelId: ModelType;
  // The card of the chosen model, the first card while the engine does not list it.
  card: ModelInfo;
  selectModel(id: ModelType): void;
  download: DownloadState | null;
  // Starts the engine without a word in the log; rejects with the engine's failure.
  launch(): Promise<void>;
  start(): Promise<void>;
  stop(): Promise<void>;
  refreshInfo(): Promise<void>;
  refreshModels(): Promise<void>;
  downloadModel(id: ModelType): void;
}

export interface CloudSetup {
  providers: CloudProvider[];
  providerId: string;
  // The selected provider when the engine listed it.
  provider: CloudProvider | undefined;
  cloudModel: string;
  resolution: string;
  providerKey: string;
  llmKey: string;
  optimize: boolean;
  scriptStyle: string;
  styles: ScriptStyle[];
  estimate: CostEstimate | null;
  choice: CloudChoice;
  chooseProvider(id: string): void;
  setCloudModel(id: string): void;
  setResolution(resolution: string): void;
  setProviderKey(key: string): void;
  setLlmKey(key: string): void;
  setOptimize(on: boolean): void;
  setScriptStyle(style: string): void;
  // Resolves with the list, or null when it failed; only the newest load is shown.
  loadProviders(): Promise<CloudProvider[] | null>;
  configure(): Promise<void>;
}

export interface Avatars {
  list: Avatar[];
  selectedId: string | null;
  selected: Avatar | null;
  select(id: string): void;
  // Inside the desktop: through the shell's dialog.
  choose(): Promise<void>;
  // In a browser: a file the page chose.
  addFile(file: File): void;
}

export interface Speech {
  source: AudioSource;
  text: string;
  voice: string;
  // The chosen audio file's name, empty while none is chosen.
  audioName: string;
  canPreview: boolean;
  setSource(source: AudioSource): void;
  setText(text: string): void;
  setVoice(voice: string): void;
  // Inside the desktop: through the shell's dialog.
  chooseAudio(): Promise<void>;
  // In a browser: a file the page chose.
  addAudioFile(file: File): void;
  preview(): Promise<void>;
  inputFor(avatar: Avatar | null): SpeechInput;
}

export interface StudioRun extends RunReport {
  state: RunState;
  clearLog(): void;
  reset(): void;
  generateLocal(avatar: Avatar | null, card: ModelInfo, speech: SpeechInput, engine: Pick<Engine, 'running'>): Promise<void>;
  runPipeline(
    avatar: Avatar | null,
    speech: SpeechInput,
    engine: Pick<Engine, 'running' | 'launch'>,
    cloud: Pick<CloudSetup, 'provider' | 'providerId' | 'providerKey' | 'choice' | 'loadProviders' | 'configure'>,
  ): Promise<void>;
  cancel(): Promise<void>;
}
