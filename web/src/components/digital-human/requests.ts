// The `request` records of the two run commands (lib/native-records.ts), built from what the user chose.
import type { AudioSource, LocalRequest, PipelineRequest } from '../../lib/native-records';

export interface SpeechInput {
  avatarPath: string;
  audioSource: AudioSource;
  text: string;
  voice: string;
  audioPath: string;
}

// `dh_generate`: the source not in use travels as null.
export function buildLocalRequest(input: SpeechInput, modelType: string): LocalRequest {
  const tts = input.audioSource === 'tts';
  return {
    avatar_path: input.avatarPath,
    model_type: modelType,
    audio_source: input.audioSource,
    tts_text: tts ? input.text : null,
    tts_voice: tts ? input.voice : null,
    audio_path: tts ? null : input.audioPath,
    output_resolution: '512',
    fps: 25,
  };
}

export interface CloudChoice {
  providerId: string;
  modelName: string;
  resolution: string;
  optimize: boolean;
  scriptStyle: string;
  llmApiKey: string;
}

// `dh_pipeline_run`: the pipeline always speaks the script itself, so a chosen audio file is not
// part of it; the style goes along even when optimisation is off.
export function buildPipelineRequest(input: SpeechInput, choice: CloudChoice): PipelineRequest {
  return {
    script: input.text,
    avatar_path: input.avatarPath,
    voice: input.voice,
    provider_id: choice.providerId,
    model_name: choice.modelName,
    resolution: choice.resolution,
    enable_script_optimization: choice.optimize,
    script_style: choice.scriptStyle,
    llm_api_key: choice.llmApiKey,
    add_watermark: false,
    add_subtitles: false,
  };
}

// 200 characters are taken as one minute of speech; never less than 5 s.
export function estimateSeconds(text: string): number {
  return Math.max(5, Math.ceil((text.length / 200) * 60));
}
