// Records and fixed tables of the image generation view.
import type { ImageModel } from '../../lib/image-reply';

export type { ImageModel };

export type GenerationMode = 'text2img' | 'img2img' | 'style';

export interface GenParams {
  mode: GenerationMode;
  prompt: string;
  model: string;
  size?: string;
  count?: number;
  negativePrompt?: string;
  style?: string;
  stylePresetId?: string;
  imageUrl?: string;
  strength?: number;
}

export interface GeneratedImage {
  id: string;
  url: string;
  prompt: string;
  mode: GenerationMode;
  model: string;
  timestamp: number;
  params: GenParams;
}

// The source image: shown from `preview` at once, sent as `remote` once the upload is answered.
export interface SourceImage {
  preview: string;
  remote: string | null;
}

export interface ImageGenPanelProps {
  apiBase?: string;
  defaultModel?: string;
  className?: string;
  onImageGenerated?: (image: GeneratedImage) => void;
}

export interface SizeOption {
  id: string;
  label: string;
  w: number;
  h: number;
}

export interface TextStyleOption {
  id: string;
  name: string;
}

export interface StylePreset {
  id: string;
  name: string;
  en: string;
  gradient: string;
}

export const SIZES: readonly SizeOption[] = [
  { id: '1024x1024', label: '1:1', w: 1024, h: 1024 },
  { id: '768x1024', label: '3:4', w: 768, h: 1024 },
  { id: '1024x768', label: '4:3', w: 1024, h: 768 },
  { id: '512x512', label: '1:1', w: 512, h: 512 },
];

export const COUNT_OPTIONS: readonly number[] = [1, 2, 3, 4];

export const TEXT_STYLES: readonly TextStyleOption[] = [
  { id: '', name: '默认' },
  { id: 'realistic', name: '写实' },
  { id: 'anime', name: '动漫' },
  { id: 'oil', name: '油画' },
  { id: 'watercolor', name: '水彩' },
  { id: '3d', name: '3D' },
  { id: 'cyberpunk', name: '赛博朋克' },
];

export const STYLE_PRESETS: readonly StylePreset[] = [
  { id: 'starry-night', name: '星夜油彩', en: 'Starry Night', gradient: 'linear-gradient(135deg, #1a2a6c 0%, #b21f1f 55%, #fdbb2d 100%)' },
  { id: 'impression', name: '光影印象', en: 'Impression', gradient: 'linear-gradient(135deg, #89f7fe 0%, #66a6ff 100%)' },
  { id: 'ukiyoe', name: '浮世绘', en: 'Ukiyo-e', gradient: 'linear-gradient(135deg, #f857a6 0%, #ff5858 100%)' },
  { id: 'cyberpunk', name: '赛博朋克', en: 'Cyberpunk', gradient: 'linear-gradient(135deg, #0f0c29 0%, #302b63 50%, #24243e 100%)' },
  { id: 'oil-classic', name: '古典油画', en: 'Oil Painting', gradient: 'linear-gradient(135deg, #5f2c82 0%, #49a09d 100%)' },
  { id: 'watercolor', name: '清新水彩', en: 'Watercolor', gradient: 'linear-gradient(135deg, #a1c4fd 0%, #c2e9fb 100%)' },
  { id: 'pixel', name: '像素艺术', en: 'Pixel Art', gradient: 'linear-gradient(135deg, #00b09b 0%, #96c93d 100%)' },
  { id: 'concept', name: '概念艺术', en: 'Concept Art', gradient: 'linear-gradient(135deg, #2c3e50 0%, #fd746c 100%)' },
];

export const MAX_FILE_SIZE = 10 * 1024 * 1024;
export const ACCEPTED_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/jpg', 'image/webp', 'image/gif'];

// Installed when the service answers with an empty list.
export const EMPTY_LIST_MODELS: readonly ImageModel[] = [
  { id: 'wanx2.1-t2i-turbo', name: '万相 2.1 Turbo', description: '快速生成，质量均衡' },
  { id: 'wanx2.1-t2i-plus', name: '万相 2.1 Plus', description: '高质量生成，细节丰富' },
  { id: 'wanx-v1', name: '通义万相 v1', description: '中文理解强，适合写实/艺术风格' },
];
