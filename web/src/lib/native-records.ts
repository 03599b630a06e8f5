// Records the page exchanges with the program's SSH and engine commands (lib/commands.ts), under
// their snake_case keys; the views' own records stay beside the views.
import {
  anything,
  arrayOf,
  boolean,
  listOf,
  number,
  optional,
  record,
  text,
  withDefault,
  type Decoded,
  type Decoder,
} from './decode';

// SSH manager. Its replies pass these decoders where they enter the view (ssh/records.ts).

// Kept as the program sent it, null included: the view sends the record back as it holds it.
const nullableText: Decoder<string | null | undefined> = (value, path) => (value === null ? null : optional(text)(value, path));

export const sshHost = record({
  id: text,
  name: text,
  host: text,
  port: number,
  username: text,
  // "key" selects key-file authentication; anything else is password authentication.
  auth_type: text,
  password: nullableText,
  private_key_path: nullableText,
  group: nullableText,
  color: nullableText,
});
export type SshHost = Decoded<typeof sshHost>;

// A server's figures as `ssh_system_info` reads them.
export const sshSystemInfo = record({
  hostname: text,
  os: text,
  kernel: text,
  uptime: text,
  cpu_model: text,
  cpu_cores: number,
  cpu_usage: number,
  mem_total: number,
  mem_used: number,
  mem_usage: number,
  disk_total: number,
  disk_used: number,
  disk_usage: number,
  swap_total: number,
  swap_used: number,
  load_avg: arrayOf(number),
  // Byte totals since boot, not rates.
  network_rx: number,
  network_tx: number,
  processes: number,
  ip_address: text,
  arch: text,
});
export type HostSystemInfo = Decoded<typeof sshSystemInfo>;

// An entry of `ssh_all_status`, of which the view reads only the session's state.
export interface HostStatus {
  id: string;
  connected: boolean;
  last_seen: string | null;
  last_error: string | null;
  system_info: HostSystemInfo | null;
}
export const sessionStatus = record({ id: text, connected: boolean });
export type SessionStatus = Decoded<typeof sessionStatus>;

// Talking-avatar engine. Every reply and event payload of the engine commands passes one of these
// decoders where it enters the page: a field of another type takes its default, and a record
// without what it cannot do without (an id, a task id, a video path) is refused or, in a list,
// left out.

export type AudioSource = 'tts' | 'upload';

// A name that is missing or no text shows the id instead.
function named<T extends { id: string; name: string }>(decoder: Decoder<T>): Decoder<T> {
  return (value, path) => {
    const item = decoder(value, path);
    return item.name === '' ? { ...item, name: item.id } : item;
  };
}

// A list reply: the list itself, or an object holding it under `key`; anything else is no list.
function listReply<T>(key: string, item: Decoder<T>): Decoder<T[]> {
  const list = listOf(item);
  const holder = record({ [key]: list });
  return withDefault((value, path) => (Array.isArray(value) ? list(value, path) : holder(value, path)[key]), []);
}

// `dh_system_info`: the engine machine.
export const engineSystemInfo = record({
  gpu_available: withDefault(boolean, false),
  gpu_name: withDefault(text, ''),
  vram_total: withDefault(text, ''),
  vram_free: withDefault(text, ''),
  cuda_version: withDefault(text, ''),
  ffmpeg_available: withDefault(boolean, false),
  python_version: withDefault(text, ''),
});
export type EngineSystemInfo = Decoded<typeof engineSystemInfo>;

// One entry of `dh_list_models`; one without its id or installed state is left out, so its card
// stays as it was.
const engineModel = record({
  id: text,
  name: withDefault(text, ''),
  installed: boolean,
  size: withDefault(text, ''),
  description: withDefault(text, ''),
});
export const engineModels = withDefault(listOf(engineModel), []);

// A provider's cloud model, as the engine lists it.
const cloudModel = named(
  record({
    id: text,
    name: withDefault(text, ''),
    description: withDefault(text, ''),
    max_resolution: withDefault(text, ''),
    price_per_second: withDefault(number, 0),
    features: withDefault(listOf(text), []),
    recommended: withDefault(boolean, false),
  }),
);

const cloudProvider = named(
  record({
    id: text,
    name: withDefault(text, ''),
    requires_api_key: withDefault(boolean, false),
    china_available: withDefault(boolean, false),
    docs_url: withDefault(text, ''),
    configured: withDefault(boolean, false),
    models: withDefault(listOf(cloudModel), []),
  }),
);
export type CloudProvider = Decoded<typeof cloudProvider>;
// `dh_list_cloud_providers`.
export const cloudProviders = listReply('providers', cloudProvider);

const scriptStyle = named(record({ id: text, name: withDefault(text, '') }));
export type ScriptStyle = Decoded<typeof scriptStyle>;
// `dh_list_script_styles`.
export const scriptStyles = listReply('styles', scriptStyle);

// `dh_estimate_cost`: an estimate without its figure is none.
export const costEstimate = record({ cost: number, currency: withDefault(text, ''), detail: withDefault(text, '') });
export type CostEstimate = Decoded<typeof costEstimate>;

// `dh_generate`: the finished video.
export const generationReply = record({
  video_path: text,
  duration: withDefault(number, 0),
  resolution: withDefault(text, ''),
  model_used: withDefault(text, ''),
  processing_time: withDefault(number, 0),
});
export type GenerationReply = Decoded<typeof generationReply>;

// `dh_pipeline_run`: the task that the pipeline events then name.
export const pipelineRunReply = record({
  task_id: text,
  status: withDefault(text, ''),
  message: withDefault(text, ''),
});

// `dh_tts`: the synthesised audio file's path.
export const ttsReply = text;

// Event payloads of the engine jobs. `dh-progress` names no task.
export const generateProgressEvent = record({
  progress: withDefault(optional(number), undefined),
  message: withDefault(text, ''),
  status: withDefault(text, ''),
});

export const downloadProgressEvent = record({
  model_type: text,
  progress: withDefault(number, 0),
  message: withDefault(text, ''),
  status: withDefault(text, ''),
});

export const pipelineProgressEvent = record({
  task_id: text,
  status: withDefault(text, ''),
  progress: withDefault(number, 0),
  stage: withDefault(text, ''),
  message: withDefault(text, ''),
});

// `result` and `error` are the engine's own values, read by the view.
export const pipelineDoneEvent = record({
  task_id: text,
  status: withDefault(text, ''),
  result: anything,
  error: anything,
});

export const pipelineErrorEvent = record({ task_id: text, error: anything });

// The `result` of a completed pipeline, as far as the view reads it.
export const pipelineResult = record({
  video_path: withDefault(text, ''),
  audio_duration: withDefault(number, 0),
  total_duration: withDefault(number, 0),
  optimized_script: withDefault(text, ''),
  stages: withDefault(listOf(record({ description: withDefault(text, '') })), []),
});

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
