// The canvas's records, tools and fixed values.
import type { ImageModel } from '../../lib/image-reply';

export type { ImageModel };

export interface CanvasLayer {
  id: string;
  type: 'image' | 'text';
  url?: string;
  text?: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  visible: boolean;
  opacity: number;
  zIndex: number;
}

export type Tool = 'select' | 'pan' | 'brush' | 'eraser' | 'text';
export type EditMode = 'none' | 'inpaint' | 'outpaint';
export type HandleDir = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export type OutpaintDirection = 'up' | 'down' | 'left' | 'right' | 'all';

export interface CanvasState {
  layers: CanvasLayer[];
  selectedLayerId: string | null;
  zoom: number;
  panX: number;
  panY: number;
  tool: Tool;
}

export interface View {
  panX: number;
  panY: number;
  zoom: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 5;
export const GRID_SIZE = 50;
export const MIN_LAYER_SIZE = 24;
export const BASE_LONG_SIDE = 360;

export const TOOLS: readonly { id: Tool; label: string }[] = [
  { id: 'select', label: '选择' },
  { id: 'pan', label: '平移' },
  { id: 'brush', label: '画笔' },
  { id: 'eraser', label: '橡皮' },
  { id: 'text', label: '文字' },
];

export const SIZES: readonly { id: string; label: string }[] = [
  { id: '1024x1024', label: '1:1' },
  { id: '768x1024', label: '3:4' },
  { id: '1024x768', label: '4:3' },
  { id: '512x512', label: '1:1' },
];

export const HANDLES: readonly HandleDir[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export const OUTPAINT_DIRECTIONS: readonly { id: OutpaintDirection; label: string }[] = [
  { id: 'up', label: '上' },
  { id: 'down', label: '下' },
  { id: 'left', label: '左' },
  { id: 'right', label: '右' },
  { id: 'all', label: '四周' },
];

export const DEFAULT_EDIT_MODEL = 'wanx2.1-imageedit';
