// The cloud mode's sections of the studio: pipeline settings, stage list and optimised script.
import type { CloudProvider, CostEstimate, PipelineStageProgress, ScriptStyle } from './types';
import { stageLabel, stageMark } from './stages';

export const RESOLUTIONS = ['480p', '720p', '1080p'] as const;

export const barWidth = (percent: number) => `${Math.min(100, Math.max(0, percent))}%`;

export interface CloudConfigProps {
  providers: CloudProvider[];
  providerId: string;
  cloudModel: string;
  resolution: string;
  providerKey: string;
  optimize: boolean;
  scriptStyle: string;
  styles: ScriptStyle[];
  llmKey: string;
  estimate: CostEstimate | null;
  onProvider: (id: string) => void;
  onModel: (id: string) => void;
  onResolution: (value: string) => void;
  onProviderKey: (value: string) => void;
  onConfigure: () => void;
  onOptimize: (on: boolean) => void;
  onScriptStyle: (id: string) => void;
  onLlmKey: (value: string) => void;
}

function providerOption(p: CloudProvider): string {
  return `${p.name}${p.china_available ? ' (国内可用)' : ''}${p.configured ? ' ✓' : ''}`;
}

export function CloudConfigSection(props: CloudConfigProps) {
  const provider = props.providers.find((p) => p.id === props.providerId);
  const models = provider?.models ?? [];
  return (
    <section className="dh-section dh-cloud-config">
      <div className="dh-section__header">
        <h3 className="dh-section__title">云端管线配置</h3>
        {props.estimate && (
          <span className="dh-estimate">
            预估费用: <b>{props.estimate.cost} {props.estimate.currency}</b> {props.estimate.detail}
          </span>
        )}
      </div>
      <label className="dh-row">
        <span className="dh-row__label">云端提供商</span>
        <select
          className="dh-select"
          aria-label="云端提供商"
          value={props.providerId}
          onChange={(e) => props.onProvider(e.target.value)}
        >
          {!provider && <option value={props.providerId}>{props.providerId}</option>}
          {props.providers.map((p) => (
            <option key={p.id} value={p.id}>
              {providerOption(p)}
            </option>
          ))}
        </select>
      </label>
      {models.length > 0 && (
        <label className="dh-row">
          <span className="dh-row__label">模型</span>
          <select className="dh-select" aria-label="模型" value={props.cloudModel} onChange={(e) => props.onModel(e.target.value)}>
            {models.map((m) => (
              <option key={m.id} value={m.id}>
                {`${m.name} (${m.price_per_second}元/秒) ${m.recommended ? '★推荐' : ''}`}
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="dh-row">
        <span className="dh-row__label">分辨率</span>
        <select className="dh-select" aria-label="分辨率" value={props.resolution} onChange={(e) => props.onResolution(e.target.value)}>
          {RESOLUTIONS.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
      </label>
      {provider?.requires_api_key && !provider.configured && (
        <div className="dh-row">
          <span className="dh-row__label">API Key</span>
          <input
            className="dh-input"
            type="password"
            placeholder="输入云端提供商 API Key..."
            value={props.providerKey}
            onChange={(e) => props.onProviderKey(e.target.value)}
          />
          <button type="button" className="dh-btn" disabled={props.providerKey === ''} onClick={props.onConfigure}>
            配置
          </button>
        </div>
      )}
      <label className="dh-toggle">
        <input type="checkbox" checked={props.optimize} onChange={(e) => props.onOptimize(e.target.checked)} />
        <span className="dh-toggle__label">LLM 文案优化</span>
        <span className="dh-hint">调用大模型润色文案，使播报更自然</span>
      </label>
      {props.optimize && (
        <>
          <label className="dh-row">
            <span className="dh-row__label">优化风格</span>
            <select
              className="dh-select"
              aria-label="优化风格"
              value={props.scriptStyle}
              onChange={(e) => props.onScriptStyle(e.target.value)}
            >
              {props.styles.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.name}
                </option>
              ))}
            </select>
          </label>
          <label className="dh-row">
            <span className="dh-row__label">LLM API Key (通义千问)</span>
            <input
              className="dh-input"
              type="password"
              placeholder="输入通义千问 API Key (用于文案优化)..."
              value={props.llmKey}
              onChange={(e) => props.onLlmKey(e.target.value)}
            />
          </label>
        </>
      )}
    </section>
  );
}

export function PipelineStages({ stages }: { stages: PipelineStageProgress[] }) {
  return (
    <section className="dh-section dh-stages">
      <h3 className="dh-section__title">管线执行进度</h3>
      {stages.map((s, i) => (
        <div key={`${s.stage}-${i}`} className={`dh-stage dh-stage--${s.status}`} data-stage={s.stage}>
          <div className="dh-stage__head">
            <span className="dh-stage__label">{stageLabel(s.stage)}</span>
            <span className="dh-stage__mark">{stageMark(s)}</span>
          </div>
          {s.status === 'running' && (
            <>
              <div className="dh-bar">
                <div className="dh-bar__fill" style={{ width: barWidth(s.progress) }} />
              </div>
              {s.message && <div className="dh-stage__message">{s.message}</div>}
            </>
          )}
        </div>
      ))}
    </section>
  );
}

export function OptimizedScript({ original, optimized }: { original: string; optimized: string }) {
  return (
    <section className="dh-section dh-optimized">
      <h3 className="dh-section__title">文案优化结果</h3>
      <div className="dh-optimized__label">原文</div>
      <div className="dh-optimized__text">{original}</div>
      <div className="dh-optimized__arrow">↓</div>
      <div className="dh-optimized__label">优化后</div>
      <div className="dh-optimized__text">{optimized}</div>
    </section>
  );
}
