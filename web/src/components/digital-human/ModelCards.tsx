// The local engine's model cards: what each needs and gives, the chosen one, and the download of
// a model not yet installed.
import { DownloadIcon, RefreshIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { ProgressBar } from './ProgressBar';
import type { Engine } from './studio-ports';

interface ModelCardsProps {
  engine: Pick<Engine, 'models' | 'modelId' | 'download' | 'selectModel' | 'downloadModel' | 'refreshModels'>;
  // The engine runs inside the desktop: models can be listed again and downloaded.
  canManage: boolean;
}

export function ModelCards({ engine, canManage }: ModelCardsProps) {
  const { download } = engine;
  return (
    <section className="dh-section dh-models">
      <div className="dh-section__header">
        <h3 className="dh-section__title">驱动模型</h3>
        {canManage && (
          <button type="button" className="dh-btn dh-btn--ghost" onClick={() => void engine.refreshModels()}>
            <RefreshIcon size={13} /> 刷新
          </button>
        )}
      </div>
      <div className="dh-models__grid">
        {engine.models.map((m) => {
          const mine = download?.modelType === m.id ? download : null;
          return (
            <div
              key={m.id}
              data-model={m.id}
              className={`dh-model${m.id === engine.modelId ? ' dh-model--selected' : ''}`}
              onClick={() => engine.selectModel(m.id)}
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
              {!m.installed && canManage && (
                <button
                  type="button"
                  className="dh-btn dh-btn--block"
                  disabled={download !== null}
                  onClick={(e) => {
                    e.stopPropagation();
                    engine.downloadModel(m.id);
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
                  <ProgressBar percent={mine.percent} />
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
