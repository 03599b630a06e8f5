// The forms' fields and what submitting one tab's form sends: the generation parameters, or the
// text of the first thing missing.
import { NO_MODEL, NO_PROMPT } from '../../lib/failure-text';
import { STYLE_PRESETS, type GenerationMode, type GenParams, type SourceImage, type StylePreset } from './types';

export const NO_SOURCE = '请先上传源图片';
export const NO_INSTRUCTION = '请输入修改指令';
const STYLE_STRENGTH = 0.75;

export interface FormFields {
  prompt: string;
  negative: string;
  instruction: string;
  size: string;
  count: number;
  textStyle: string;
  strength: number;
  preset: string;
}

export const INITIAL_FIELDS: FormFields = {
  prompt: '',
  negative: '',
  instruction: '',
  size: '1024x1024',
  count: 2,
  textStyle: '',
  strength: 0.6,
  preset: 'starry-night',
};

export type SetField = <K extends keyof FormFields>(key: K, value: FormFields[K]) => void;

// The fields with what the forms share: the chosen model and the one source image.
export interface FormInput extends FormFields {
  model: string;
  source: SourceImage | null;
}

export type Submission = { params: GenParams } | { error: string };

export const stylePrompt = (preset: StylePreset): string =>
  `将图片转换为「${preset.name}」(${preset.en})风格，保留主体结构，应用该艺术风格的色彩与笔触`;

// The checks run in the order their texts are listed for each tab.
export function submission(tab: GenerationMode, form: FormInput): Submission {
  const { model, source } = form;
  if (tab === 'text2img') {
    const prompt = form.prompt.trim();
    if (!prompt) return { error: NO_PROMPT };
    if (!model) return { error: NO_MODEL };
    const { size, count, textStyle: style } = form;
    return { params: { mode: tab, prompt, model, size, count, negativePrompt: form.negative.trim(), style } };
  }
  // A source still uploading has no address the service could read.
  const imageUrl = source?.remote;
  if (!imageUrl) return { error: NO_SOURCE };
  if (tab === 'img2img') {
    const prompt = form.instruction.trim();
    if (!prompt) return { error: NO_INSTRUCTION };
    if (!model) return { error: NO_MODEL };
    return { params: { mode: tab, prompt, model, imageUrl, strength: form.strength, count: 1 } };
  }
  if (!model) return { error: NO_MODEL };
  const chosen = STYLE_PRESETS.find((p) => p.id === form.preset) ?? STYLE_PRESETS[0];
  const prompt = stylePrompt(chosen);
  return { params: { mode: tab, prompt, model, imageUrl, strength: STYLE_STRENGTH, stylePresetId: chosen.id, count: 1 } };
}
