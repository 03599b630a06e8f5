// The studio's fixed lists: local model cards, preset avatars and speech voices.
import type { Avatar, ModelInfo } from './types';

export const DEFAULT_MODELS: readonly ModelInfo[] = [
  {
    id: 'musetalk',
    name: 'MuseTalk 1.5',
    description: '腾讯 Lyra Lab 开源，实时高保真口型同步，在 V100 上可达 30fps+',
    features: ['实时推理', '256×256 面部区域', '多语言支持', '潜在空间修复'],
    vramRequired: '4GB+',
    speed: '极快 (30fps+)',
    quality: '高',
    realtime: true,
    maxResolution: '1080p',
    installed: false,
  },
  {
    id: 'sadtalker',
    name: 'SadTalker',
    description: '单张图片 + 音频生成自然说话头部视频，支持头部运动和表情',
    features: ['3DMM 驱动', '头部运动', '自然表情', '全身支持'],
    vramRequired: '6GB+',
    speed: '中等',
    quality: '高',
    realtime: false,
    maxResolution: '512p',
    installed: false,
  },
  {
    id: 'wav2lip',
    name: 'Wav2Lip',
    description: '轻量级口型同步模型，低算力设备可用 (GTX 1060+)',
    features: ['轻量级', '低算力友好', '基础口型同步', '快速生成'],
    vramRequired: '2GB+',
    speed: '快',
    quality: '中',
    realtime: true,
    maxResolution: '480p',
    installed: false,
  },
  {
    id: 'echomimic',
    name: 'EchoMimic V2',
    description: '蚂蚁集团开源，半身人体动画，支持音频+姿态驱动',
    features: ['半身动画', '姿态驱动', '音频驱动', '自然肢体语言'],
    vramRequired: '8GB+',
    speed: '慢',
    quality: '极高',
    realtime: false,
    maxResolution: '1080p',
    installed: false,
  },
  {
    id: 'hallo2',
    name: 'Hallo2',
    description: '支持 4K 分辨率、长达 1 小时的肖像动画生成 (ICLR 2025)',
    features: ['4K 分辨率', '长视频 (60min+)', '高保真', '多阶段管线'],
    vramRequired: '12GB+',
    speed: '慢',
    quality: '极高',
    realtime: false,
    maxResolution: '4K',
    installed: false,
  },
];

export const PRESET_AVATARS: readonly Avatar[] = [
  { id: 'preset-1', name: 'Pelkin Assistant', imagePath: '', isCustom: false },
  { id: 'preset-2', name: 'Professional Male', imagePath: '', isCustom: false },
  { id: 'preset-3', name: 'Professional Female', imagePath: '', isCustom: false },
];

export const DEFAULT_VOICE = 'zh-CN-XiaoxiaoNeural';

export interface VoiceGroup {
  label: string;
  voices: readonly (readonly [value: string, label: string])[];
}

export const VOICE_GROUPS: readonly VoiceGroup[] = [
  {
    label: '中文',
    voices: [
      ['zh-CN-XiaoxiaoNeural', '晓晓 (女)'],
      ['zh-CN-YunxiNeural', '云希 (男)'],
      ['zh-CN-YunyangNeural', '云扬 (男)'],
      ['zh-CN-XiaoyiNeural', '晓伊 (女)'],
      ['zh-CN-YunfengNeural', '云枫 (男)'],
      ['zh-CN-XiaomengNeural', '晓梦 (女)'],
      ['zh-CN-XiaochenNeural', '晓辰 (女)'],
      ['zh-CN-XiaohanNeural', '晓涵 (女)'],
      ['zh-CN-XiaomoNeural', '晓墨 (女)'],
      ['zh-CN-XiaoqiuNeural', '晓秋 (女)'],
      ['zh-CN-XiaoruiNeural', '晓睿 (女)'],
      ['zh-CN-XiaoshuangNeural', '晓双 (女)'],
      ['zh-CN-XiaoyanNeural', '晓颜 (女)'],
      ['zh-CN-XiaozhenNeural', '晓甄 (女)'],
      ['zh-CN-YunjianNeural', '云健 (男)'],
    ],
  },
  {
    label: 'English',
    voices: [
      ['en-US-JennyNeural', 'Jenny (F)'],
      ['en-US-GuyNeural', 'Guy (M)'],
      ['en-US-AriaNeural', 'Aria (F)'],
      ['en-US-DavisNeural', 'Davis (M)'],
      ['en-US-AmberNeural', 'Amber (F)'],
      ['en-US-BrandonNeural', 'Brandon (M)'],
      ['en-GB-SoniaNeural', 'Sonia (F)'],
      ['en-GB-RyanNeural', 'Ryan (M)'],
    ],
  },
  {
    label: '日本語',
    voices: [
      ['ja-JP-NanamiNeural', '七海 (女)'],
      ['ja-JP-KeitaNeural', '圭太 (男)'],
    ],
  },
  {
    label: '한국어',
    voices: [
      ['ko-KR-SunHiNeural', '선히 (女)'],
      ['ko-KR-InJoonNeural', '인준 (男)'],
    ],
  },
];
