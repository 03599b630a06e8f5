// The cloud mode's sections of the studio: pipeline settings, stage list and optimised script.
import { ProgressBar } from './ProgressBar';
import { stageLabel, stageMark } from './stages';
import type { CloudProvider } from '../../lib/native-records';
import type { CloudSetup } from './studio-ports';
import type { PipelineStageProgress } from './types';

export const RESOLUTIONS = ['480p', '720p', '1080p'] as const;

function providerOption(p: CloudProvider): string {
  return `${p.name}${p.china_available ? ' (国内可用)' : ''}${p.configured ? ' ✓' : ''}`;
}

// The pipeline's settings, shown from the cloud set-up and changed through it.
export function CloudConfigSection({ setup }: { setup: CloudSetup }) {
  const { provider, state, choose } = setup;
  const { estimate } = state;
  const models = provider?.models ?? [];
  return (
    <section className="dh-section dh-cloud-config">
      <div className="dh-section__header">
        <h3 className="dh-section__title">云端管线配置</h3>
        {estimate && (
          <span className="dh-estimate">
            预估费用: <b>{estimate.cost} {estimate.currency}</b> {estimate.detail}
          </span>
        )}
      </div>
      <label className="dh-row">
        <span className="dh-row__label">云端提供商</span>
        <select
          className="dh-select"
          aria-label="云端提供商"
          value={state.providerId}
          onChange={(e) => choose({ type: 'provider-chosen', id: e.target.value })}
        >
          {!provider && <option value={state.providerId}>{state.providerId}</option>}
          {state.providers.map((p) => (
            <option key={p.id} value={p.id}>
              {providerOption(p)}
            </option>
          ))}
        </select>
      </label>
      {models.length > 0 && (
        <label className="dh-row">
          <span className="dh-row__label">模型</span>
          <select className="dh-select" aria-label="模型" value={state.cloudModel} onChange={(e) => choose({ type: 'model-chosen', id: e.target.value })}>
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
        <select className="dh-select" aria-label="分辨率" value={state.resolution} onChange={(e) => choose({ type: 'resolution-chosen', resolution: e.target.value })}>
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
            value={state.providerKey}
            onChange={(e) => choose({ type: 'provider-key-typed', key: e.target.value })}
          />
          <button
            type="button"
            className="dh-btn"
            disabled={state.providerKey === ''}
            onClick={() => void setup.configure(state.providerId, state.providerKey)}
          >
            配置
          </button>
        </div>
      )}
      <label className="dh-toggle">
        <input type="checkbox" checked={state.optimize} onChange={(e) => choose({ type: 'optimize-set', on: e.target.checked })} />
        <span className="dh-toggle__label">LLM 文案优化</span>
        <span className="dh-hint">调用大模型润色文案，使播报更自然</span>
      </label>
      {state.optimize && (
        <>
          <label className="dh-row">
            <span className="dh-row__label">优化风格</span>
            <select
              className="dh-select"
              aria-label="优化风格"
              value={state.scriptStyle}
              onChange={(e) => choose({ type: 'style-chosen', id: e.target.value })}
            >
              {state.styles.map((s) => (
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
              value={state.llmKey}
              onChange={(e) => choose({ type: 'llm-key-typed', key: e.target.value })}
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
              <ProgressBar percent={s.progress} />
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
