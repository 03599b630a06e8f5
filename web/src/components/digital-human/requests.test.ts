import { describe, expect, it } from 'vitest';
import { buildLocalRequest, buildPipelineRequest, estimateSeconds, type SpeechInput } from './requests';

const tts: SpeechInput = { avatarPath: '/img/a.png', audioSource: 'tts', text: '你好', voice: 'zh-CN-YunxiNeural', audioPath: '/a/old.wav' };
const upload: SpeechInput = { ...tts, audioSource: 'upload', audioPath: '/a/voice.wav' };
const preset: SpeechInput = { ...tts, avatarPath: '' };

describe('local request', () => {
  it.each([
    ['speech', tts, { tts_text: '你好', tts_voice: 'zh-CN-YunxiNeural', audio_path: null }],
    ['audio file', upload, { tts_text: null, tts_voice: null, audio_path: '/a/voice.wav' }],
  ])('%s: the unused source travels as null', (_name, input, source) => {
    expect(buildLocalRequest(input, 'wav2lip')).toEqual({
      avatar_path: '/img/a.png',
      model_type: 'wav2lip',
      audio_source: input.audioSource,
      ...source,
      output_resolution: '512',
      fps: 25,
    });
  });

  it('a preset avatar sends an empty path', () => {
    expect(buildLocalRequest(preset, 'musetalk').avatar_path).toBe('');
  });
});

describe('pipeline request', () => {
  const choice = { providerId: 'aliyun_wan', modelName: 'emo', resolution: '720p', optimize: false, scriptStyle: 'lively', llmApiKey: '' };
  const expected = {
    script: '你好',
    avatar_path: '/img/a.png',
    voice: 'zh-CN-YunxiNeural',
    provider_id: 'aliyun_wan',
    model_name: 'emo',
    resolution: '720p',
    enable_script_optimization: false,
    script_style: 'lively',
    llm_api_key: '',
    add_watermark: false,
    add_subtitles: false,
  };

  it.each([
    ['speech', tts],
    ['audio file (the pipeline speaks the script itself)', upload],
  ])('%s', (_name, input) => {
    const request = buildPipelineRequest(input, choice);
    expect(request).toEqual(expected);
    expect(Object.keys(request)).not.toContain('audio_path');
  });
});

describe('estimate length', () => {
  it.each([
    [10, 5],
    [101, 31],
    [500, 150],
    [0, 5],
  ])('%i characters give %i seconds', (length, seconds) => {
    expect(estimateSeconds('字'.repeat(length))).toBe(seconds);
  });

  it('counts UTF-16 code units', () => {
    // 100 characters outside the basic plane are 200 code units: one minute.
    expect(estimateSeconds('😀'.repeat(100))).toBe(60);
  });
});
