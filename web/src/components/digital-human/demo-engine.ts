// The studio's stand-in engine outside the desktop program. `dh_generate` runs the simulated
// local run, reporting each step through `dh-progress` as the engine does; every other command
// is refused as outside the shell (so there is no simulated cloud run).
import type { Commands } from '../../lib/commands';
import { invoke } from '../../lib/desktop-env';
import type { LocalRequest } from '../../lib/native-records';
import { DEFAULT_MODELS } from './catalogue';
import type { EngineLink } from './engine-link';

// (progress in percent, message) per step.
export function simulatedSteps(source: LocalRequest['audio_source']): readonly (readonly [number, string])[] {
  return [
    [10, '正在初始化推理引擎...'],
    [20, '加载模型权重...'],
    [30, '预处理人物图片...'],
    [40, '提取面部特征...'],
    [50, source === 'tts' ? 'TTS 语音合成中...' : '加载音频文件...'],
    [60, '提取音频特征 (Whisper)...'],
    [70, '生成口型同步帧...'],
    [80, '面部修复与增强...'],
    [90, '合成视频流...'],
    [100, '生成完成！'],
  ];
}

// Each step takes this long plus up to STEP_JITTER_MS.
const STEP_MS = 400;
const STEP_JITTER_MS = 300;

export function demoEngine(): EngineLink {
  const progressListeners = new Set<(payload: unknown) => void>();
  const waits = new Map<ReturnType<typeof setTimeout>, (reason: Error) => void>();

  const wait = (ms: number) =>
    new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => {
        waits.delete(timer);
        resolve();
      }, ms);
      waits.set(timer, reject);
    });

  // Resolves with a `dh_generate` reply, snake_case as the engine's.
  const generate = async (request: LocalRequest) => {
    for (const [percent, message] of simulatedSteps(request.audio_source)) {
      progressListeners.forEach((listener) => listener({ progress: percent / 100, message, status: 'processing' }));
      await wait(STEP_MS + Math.random() * STEP_JITTER_MS);
    }
    return {
      video_path: `/tmp/pelkin_digital_human_${Date.now()}.mp4`,
      duration: 15,
      resolution: '1080p',
      model_used: DEFAULT_MODELS.find((m) => m.id === request.model_type)?.name ?? request.model_type,
      processing_time: 8.5,
    };
  };

  // Comparing the name does not narrow the generic arguments: these are `dh_generate`'s, and its
  // reply is `unknown` to callers, as the engine's is.
  const answer: typeof invoke = (cmd, ...args) =>
    cmd === 'dh_generate'
      ? (generate((args[0] as Commands['dh_generate']['args']).request) as Promise<never>)
      : invoke(cmd, ...args);

  return {
    invoke: answer,
    listen: (event, callback) => {
      if (event !== 'dh-progress') return () => undefined;
      progressListeners.add(callback);
      return () => void progressListeners.delete(callback);
    },
    logsProgress: true,
    stop: () => {
      waits.forEach((reject, timer) => {
        clearTimeout(timer);
        reject(new Error('stopped'));
      });
      waits.clear();
    },
  };
}
