// What stops a run from starting: the first problem as the text shown to the user, or null.
import type { AudioSource, CloudProvider } from '../../lib/native-records';
import type { Avatar, ModelInfo } from './types';

export interface LocalRunInput {
  avatar: Avatar | null;
  audioSource: AudioSource;
  text: string;
  audioPath: string;
  card: ModelInfo;
  desktop: boolean;
}

export function localRunProblem(input: LocalRunInput): string | null {
  if (!input.avatar) return '请先选择一个数字人形象';
  if (input.audioSource === 'tts' && input.text.trim() === '') return '请输入文字内容';
  if (input.audioSource === 'upload' && input.audioPath === '') return '请上传音频文件';
  if (input.desktop && !input.card.installed) return `模型 ${input.card.name} 未安装，请先下载`;
  return null;
}

export interface CloudRunInput {
  avatar: Avatar | null;
  text: string;
  // The selected provider when the engine listed it.
  provider: CloudProvider | undefined;
  providerKey: string;
}

export function cloudRunProblem(input: CloudRunInput): string | null {
  if (!input.avatar) return '请先选择一个数字人形象';
  if (input.text.trim() === '') return '请输入文字内容';
  if (input.provider && !input.provider.configured && input.providerKey === '') {
    return `请先配置 ${input.provider.name} 的 API Key`;
  }
  return null;
}
