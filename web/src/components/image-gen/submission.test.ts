import { describe, expect, it } from 'vitest';
import { NO_MODEL, NO_PROMPT } from '../../lib/failure-text';
import { INITIAL_FIELDS, NO_INSTRUCTION, NO_SOURCE, stylePrompt, submission, type FormInput } from './submission';
import { STYLE_PRESETS, type GenerationMode } from './types';

const uploaded = { preview: 'https://x/s.png', remote: 'https://x/s.png' };
const uploading = { preview: 'blob:x', remote: null };
const form = (extra: Partial<FormInput> = {}): FormInput => ({ ...INITIAL_FIELDS, model: 'm', source: uploaded, ...extra });
const STARRY = stylePrompt(STYLE_PRESETS[0]);

describe('submission', () => {
  it.each<[string, GenerationMode, Partial<FormInput>, unknown]>([
    [
      'text: trimmed prompt and negative prompt, the chosen size, count and style',
      'text2img',
      { prompt: ' 柴犬 ', negative: ' 模糊 ', size: '512x512', count: 4, textStyle: 'anime' },
      { mode: 'text2img', prompt: '柴犬', model: 'm', size: '512x512', count: 4, negativePrompt: '模糊', style: 'anime' },
    ],
    [
      'edit: trimmed instruction, the uploaded address, the strength, one image',
      'img2img',
      { instruction: ' 换背景 ', strength: 0.3 },
      { mode: 'img2img', prompt: '换背景', model: 'm', imageUrl: 'https://x/s.png', strength: 0.3, count: 1 },
    ],
    [
      'style: the preset prompt at strength 0.75',
      'style',
      { preset: 'impression', prompt: 'ignored' },
      { mode: 'style', prompt: stylePrompt(STYLE_PRESETS[1]), model: 'm', imageUrl: 'https://x/s.png', strength: 0.75, stylePresetId: 'impression', count: 1 },
    ],
    [
      'style: an unknown preset is the first',
      'style',
      { preset: 'gone' },
      { mode: 'style', prompt: STARRY, model: 'm', imageUrl: 'https://x/s.png', strength: 0.75, stylePresetId: 'starry-night', count: 1 },
    ],
  ])('%s', (_name, tab, extra, params) => {
    expect(submission(tab, form(extra))).toEqual({ params });
  });

  it.each<[GenerationMode, Partial<FormInput>, string]>([
    ['text2img', { prompt: '  ', model: '' }, NO_PROMPT],
    ['text2img', { prompt: 'p', model: '' }, NO_MODEL],
    // The source is asked for first, even from a text prompt that is filled.
    ['img2img', { prompt: 'p', instruction: '', model: '', source: null }, NO_SOURCE],
    ['img2img', { instruction: ' ', model: '' }, NO_INSTRUCTION],
    ['img2img', { instruction: 'i', model: '' }, NO_MODEL],
    ['style', { model: '', source: null }, NO_SOURCE],
    // A source still uploading is not there yet.
    ['img2img', { instruction: 'i', source: uploading }, NO_SOURCE],
    ['style', { source: uploading }, NO_SOURCE],
    ['style', { model: '' }, NO_MODEL],
  ])('%s with %j is refused: %s', (tab, extra, error) => {
    expect(submission(tab, form({ prompt: '', ...extra }))).toEqual({ error });
  });

  it('the style prompt fills name and English name without spaces', () => {
    expect(stylePrompt(STYLE_PRESETS.find((p) => p.id === 'impression')!)).toBe(
      '将图片转换为「光影印象」(Impression)风格，保留主体结构，应用该艺术风格的色彩与笔触',
    );
  });
});
