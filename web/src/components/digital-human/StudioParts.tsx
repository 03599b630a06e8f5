// Presentational parts of the studio shared by both modes, and the local model cards.
import { CheckIcon, DownloadIcon, RefreshIcon, VideoIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { barWidth } from './CloudPanel';
import type { DownloadState } from './download-job';
import { mediaUrl } from './media-url';
import type { StatusRow } from './status-rows';
import type { Avatar, GenerationMode, GenerationResult, ModelInfo } from './types';

export function StatusBlock({ title, rows }: { title: string; rows: StatusRow[] }) {
  return (
    <div className="dh-status">
      <h3 className="dh-section__title">{title}</h3>
      {rows.map((row) => (
        <div key={row.label} className="dh-status__row">
          <span className="dh-status__label">{row.label}</span>
          <span className={`dh-status__value dh-status__value--${row.ok ? 'ok' : 'warn'}`}>{row.value}</span>
        </div>
      ))}
    </div>
  );
}

export function AvatarList(props: { avatars: Avatar[]; selectedId: string | null; onSelect: (id: string) => void }) {
  return (
    <div className="dh-avatars">
      {props.avatars.map((a) => (
        <button
          type="button"
          key={a.id}
          className={`dh-avatar${a.id === props.selectedId ? ' dh-avatar--selected' : ''}`}
          onClick={() => props.onSelect(a.id)}
        >
          <span className="dh-avatar__thumb">{a.thumbnail ? <img src={a.thumbnail} alt="" /> : <VideoIcon size={20} />}</span>
          <span className="dh-avatar__info">
            <span className="dh-avatar__name">{a.name}</span>
            <span className="dh-avatar__kind">{a.isCustom ? '自定义' : '预设'}</span>
          </span>
          {a.id === props.selectedId && <CheckIcon size={14} className="dh-avatar__check" />}
        </button>
      ))}
    </div>
  );
}

export interface ModelCardsProps {
  models: ModelInfo[];
  selected: string;
  canManage: boolean;
  download: DownloadState | null;
  onSelect: (id: ModelInfo['id']) => void;
  onDownload: (id: ModelInfo['id']) => void;
  onRefresh: () => void;
}

export function ModelCards(props: ModelCardsProps) {
  return (
    <section className="dh-section dh-models">
      <div className="dh-section__header">
        <h3 className="dh-section__title">驱动模型</h3>
        {props.canManage && (
          <button type="button" className="dh-btn dh-btn--ghost" onClick={props.onRefresh}>
            <RefreshIcon size={13} /> 刷新
          </button>
        )}
      </div>
      <div className="dh-models__grid">
        {props.models.map((m) => {
          const mine = props.download?.modelType === m.id ? props.download : null;
          return (
            <div
              key={m.id}
              data-model={m.id}
              className={`dh-model${m.id === props.selected ? ' dh-model--selected' : ''}`}
              onClick={() => props.onSelect(m.id)}
            >
              <div className="dh-model__head">
                <span className="dh-model__name">{m.name}</span>
                {m.realtime && <span className="dh-tag dh-tag--realtime">实时</span>}
                <span className={`dh-tag ${m.installed ? 'dh-tag--ok' : 'dh-tag--warn'}`}>{m.installed ? '已安装' : '未安装'}</span>
              </div>
              <p className="dh-model__desc">{m.description}</p>
              <div className="dh-model__stats">
                <span title="显存需求">GPU: {m.vramRequired}</span>
                <span title="生成速度">速度: {m.speed}</span>
                <span title="画质">画质: {m.quality}</span>
                <span title="最大分辨率">Max: {m.maxResolution}</span>
              </div>
              {!m.installed && props.canManage && (
                <button
                  type="button"
                  className="dh-btn dh-btn--block"
                  disabled={props.download !== null}
                  onClick={(e) => {
                    e.stopPropagation();
                    props.onDownload(m.id);
                  }}
                >
                  {mine ? (
                    <>
                      <Spinner /> {`下载中 ${mine.percent}%`}
                    </>
                  ) : (
                    <>
                      <DownloadIcon size={13} /> 下载模型
                    </>
                  )}
                </button>
              )}
              {mine && (
                <div className="dh-model__download">
                  <div className="dh-bar">
                    <div className="dh-bar__fill" style={{ width: barWidth(mine.percent) }} />
                  </div>
                  <div className="dh-model__download-message">{mine.message}</div>
                </div>
              )}
            </div>
          );
        })}
      </div>
    </section>
  );
}

export function ResultView(props: { result: GenerationResult; desktop: boolean; onReset: () => void }) {
  const { result } = props;
  return (
    <section className="dh-section dh-result">
      <h3 className="dh-section__title">生成成功</h3>
      {props.desktop && result.videoPath ? (
        <video className="dh-result__video" controls src={mediaUrl(result.videoPath)} />
      ) : (
        <div className="dh-result__placeholder">
          <VideoIcon size={32} />
          数字人视频预览
        </div>
      )}
      <div className="dh-result__stats">
        <span>时长: {result.duration}s</span>
        <span>分辨率: {result.resolution}</span>
        <span>模型: {result.modelUsed}</span>
        <span>耗时: {result.processingTime}s</span>
      </div>
      <div className="dh-result__actions">
        <button type="button" className="dh-btn">
          <DownloadIcon size={13} /> 下载视频
        </button>
        <button type="button" className="dh-btn dh-btn--ghost" onClick={props.onReset}>
          重新生成
        </button>
      </div>
    </section>
  );
}

export function SettingsPanel(props: {
  mode: GenerationMode;
  engineRunning: boolean;
  engineStarting: boolean;
  onDetect: () => void;
  onStart: () => void;
  onStop: () => void;
}) {
  return (
    <section className="dh-section dh-settings">
      <h3 className="dh-section__title">引擎配置</h3>
      {props.mode === 'cloud' ? (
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
        <button type="button" className="dh-btn" onClick={props.onDetect}>
          检测环境
        </button>
        {props.engineRunning ? (
          <button type="button" className="dh-btn dh-btn--ghost" onClick={props.onStop}>
            停止引擎
          </button>
        ) : (
          <button type="button" className="dh-btn dh-btn--ghost" disabled={props.engineStarting} onClick={props.onStart}>
            启动引擎
          </button>
        )}
      </div>
    </section>
  );
}
