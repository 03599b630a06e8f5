// The studio view's own records, camelCase. The engine's records, with their decoders, are in
// lib/native-records.ts.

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

export type StageStatus = 'pending' | 'running' | 'completed';

export interface PipelineStageProgress {
  stage: string;
  progress: number;
  message: string;
  status: StageStatus;
}
