// The engine settings of each mode: how the mode works, what it needs first, and the engine's controls.
import type { Engine } from './studio-ports';
import type { GenerationMode } from './types';

interface SettingsPanelProps {
  mode: GenerationMode;
  engine: Pick<Engine, 'status' | 'running' | 'refreshInfo' | 'start' | 'stop'>;
}

export function SettingsPanel({ mode, engine }: SettingsPanelProps) {
  return (
    <section className="dh-section dh-settings">
      <h3 className="dh-section__title">引擎配置</h3>
      {mode === 'cloud' ? (
        <div className="dh-settings__text">
          <p>
            <b>自研编排管线模式</b>：Pelkin 自主编排整个数字人生成流程，各阶段灵活组合云端模型能力，无需高端 GPU 即可生成高质量数字人视频。
          </p>
          <p>管线流程：</p>
          <ol>
            <li>LLM 文案优化 — 调用通义千问/OpenAI 润色文案</li>
            <li>TTS 语音合成 — Edge-TTS/Azure 生成语音</li>
            <li>形象预处理 — 本地裁剪/增强人物图片</li>
            <li>云端视频合成 — 调用云端数字人 API</li>
            <li>后处理 — 下载视频/添加字幕/水印</li>
          </ol>
          <p>支持的云端提供商：阿里通义万相、火山引擎、D-ID、HeyGen、自定义 API</p>
        </div>
      ) : (
        <div className="dh-settings__text">
          <p>
            <b>本地推理模式</b>：基于开源模型在本地运行，所有数据不会上传到云端。需要 NVIDIA GPU 和 CUDA 环境。
          </p>
          <p>首次使用需要：</p>
          <ol>
            <li>安装 Python 3.9+ 和 CUDA（如有 NVIDIA GPU）</li>
            <li>安装 FFmpeg</li>
            <li>
              运行 <code>pip install -r requirements.txt</code> 安装 Python 依赖
            </li>
            <li>点击「启动推理引擎」</li>
            <li>下载需要的模型（首次约 2-6 GB）</li>
            <li>开始生成数字人视频</li>
          </ol>
        </div>
      )}
      <div className="dh-settings__actions">
        <button type="button" className="dh-btn" onClick={() => void engine.refreshInfo()}>
          检测环境
        </button>
        {engine.running ? (
          <button type="button" className="dh-btn dh-btn--ghost" onClick={() => void engine.stop()}>
            停止引擎
          </button>
        ) : (
          <button
            type="button"
            className="dh-btn dh-btn--ghost"
            disabled={engine.status === 'starting'}
            onClick={() => void engine.start()}
          >
            启动引擎
          </button>
        )}
      </div>
    </section>
  );
}
