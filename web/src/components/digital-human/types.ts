// Records of the studio view. Native records keep their snake_case keys; the view's own are camelCase.

export type ModelType = 'musetalk' | 'sadtalker' | 'wav2lip' | 'echomimic' | 'hallo2';
export type GenerationStatus = 'idle' | 'preparing' | 'generating' | 'completed' | 'error';
export type AudioSource = 'tts' | 'upload';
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

// The engine machine's record as `dh_system_info` returns it.
export interface SystemInfo {
  gpu_available: boolean;
  gpu_name: string;
  vram_total: string;
  vram_free: string;
  cuda_version: string;
  ffmpeg_available: boolean;
  python_version: string;
}

// One entry of `dh_list_models`.
export interface EngineModel {
  id: string;
  name: string;
  installed: boolean;
  size: string;
  description: string;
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

export interface CostEstimate {
  cost: number;
  currency: string;
  detail: string;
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
