// What the studio's hooks offer each other and the panel: the run's report, the engine, the cloud
// set-up, the avatars, the speech and the run. Each hook implements one of these and names the
// others only here.
import type { AudioSource, CloudProvider, EngineSystemInfo } from '../../lib/native-records';
import type { CloudChoiceEvent, CloudState } from './cloud-state';
import type { DownloadState } from './download-job';
import type { CloudChoice, SpeechInput } from './requests';
import type { LocalRun, PipelineRun, RunState } from './run-state';
import type { Avatar, EngineStatus, ModelInfo, ModelType } from './types';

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
  state: CloudState;
  // The selected provider when the engine listed it.
  provider: CloudProvider | undefined;
  choice: CloudChoice;
  choose(event: CloudChoiceEvent): void;
  // Resolves with the list, or null when it failed; only the newest load is shown.
  loadProviders(): Promise<CloudProvider[] | null>;
  // Hands a typed key to the engine; never rejects, the outcome goes to the run's report.
  configure(providerId: string, key: string): Promise<void>;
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

// What a pipeline run needs of the engine and the cloud set-up.
export interface RunBackends {
  // Starts the engine; rejects with its failure.
  launchEngine(): Promise<void>;
  loadProviders: CloudSetup['loadProviders'];
  configure: CloudSetup['configure'];
}

export interface StudioRun extends RunReport {
  state: RunState;
  clearLog(): void;
  reset(): void;
  generateLocal(run: Omit<LocalRun, 'logsProgress'>): void;
  runPipeline(run: PipelineRun, backends: RunBackends): void;
  cancel(): void;
}
