// Records the page exchanges with the program's SSH and engine commands (lib/commands.ts), under
// their snake_case keys; the views' own records stay beside the views.

// SSH manager.

export interface SshHost {
  id: string;
  name: string;
  host: string;
  port: number;
  username: string;
  // "key" selects key-file authentication; anything else is password authentication.
  auth_type: string;
  password?: string | null;
  private_key_path?: string | null;
  group?: string | null;
  color?: string | null;
}

// A server's figures as `ssh_system_info` reads them.
export interface HostSystemInfo {
  hostname: string;
  os: string;
  kernel: string;
  uptime: string;
  cpu_model: string;
  cpu_cores: number;
  cpu_usage: number;
  mem_total: number;
  mem_used: number;
  mem_usage: number;
  disk_total: number;
  disk_used: number;
  disk_usage: number;
  swap_total: number;
  swap_used: number;
  load_avg: number[];
  // Byte totals since boot, not rates.
  network_rx: number;
  network_tx: number;
  processes: number;
  ip_address: string;
  arch: string;
}

export interface HostStatus {
  id: string;
  connected: boolean;
  last_seen: string | null;
  last_error: string | null;
  system_info: HostSystemInfo | null;
}

// Talking-avatar engine.

export type AudioSource = 'tts' | 'upload';

// The engine machine's record as `dh_system_info` returns it.
export interface EngineSystemInfo {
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

export interface CostEstimate {
  cost: number;
  currency: string;
  detail: string;
}

// The `request` of `dh_generate`.
export interface LocalRequest {
  avatar_path: string;
  model_type: string;
  audio_source: AudioSource;
  tts_text: string | null;
  tts_voice: string | null;
  audio_path: string | null;
  output_resolution: string;
  fps: number;
}

// The `request` of `dh_pipeline_run`.
export interface PipelineRequest {
  script: string;
  avatar_path: string;
  voice: string;
  provider_id: string;
  model_name: string;
  resolution: string;
  enable_script_optimization: boolean;
  script_style: string;
  llm_api_key: string;
  add_watermark: boolean;
  add_subtitles: boolean;
}
