// Records of the studio view: the engine's replies and events the view reads keep their snake_case
// keys, the view's own are camelCase. The command records are in lib/native-records.ts.

export type ModelType = 'musetalk' | 'sadtalker' | 'wav2lip' | 'echomimic' | 'hallo2';
export type GenerationStatus = 'idle' | 'preparing' | 'generating' | 'completed' | 'error';
export type EngineStatus = 'stopped' | 'starting' | 'running' | 'error';
export type GenerationMode = 'local' | 'cloud';

export interface Avatar {
  id: string;
  name: string;
  // A file path, or in a browser an object URL; empty for the presets.
  imagePath: string;
  thumbnail?: string;
  isCustom: boolean;
}

export interface GenerationResult {
  videoPath: string;
  duration: number;
  resolution: string;
  modelUsed: string;
  processingTime: number;
}

// A local model card; only `installed` ever comes from the engine.
export interface ModelInfo {
  id: ModelType;
  name: string;
  description: string;
  features: string[];
  vramRequired: string;
  speed: string;
  quality: string;
  realtime: boolean;
  maxResolution: string;
  installed: boolean;
}

export interface CloudModel {
  id: string;
  name: string;
  description: string;
  max_resolution: string;
  price_per_second: number;
  features: string[];
  recommended?: boolean;
}

export interface CloudProvider {
  id: string;
  name: string;
  requires_api_key: boolean;
  china_available: boolean;
  docs_url: string;
  configured: boolean;
  models: CloudModel[];
}

export interface ScriptStyle {
  id: string;
  name: string;
}

export type StageStatus = 'pending' | 'running' | 'completed';

export interface PipelineStageProgress {
  stage: string;
  progress: number;
  message: string;
  status: StageStatus;
}

// Event payloads of the native jobs.
export interface GenerateProgressEvent {
  progress?: number;
  message?: string;
  status?: string;
}

export interface DownloadProgressEvent {
  model_type: string;
  progress: number;
  message: string;
  status: string;
}

export interface PipelineProgressEvent {
  task_id: string;
  status: string;
  progress: number;
  stage: string;
  message: string;
}

export interface PipelineDoneEvent {
  task_id: string;
  status: string;
  result: unknown;
  error: unknown;
}

export interface PipelineErrorEvent {
  task_id: string;
  error: unknown;
}
