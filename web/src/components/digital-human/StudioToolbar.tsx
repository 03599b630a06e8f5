// The studio's toolbar: the mode switch, the local engine's status and controls, settings and reset.
import { PlayIcon, RefreshIcon, SettingsIcon, StopIcon, VideoIcon } from '../icons/Icons';
import type { Engine } from './studio-ports';
import type { EngineStatus, GenerationMode } from './types';

const ENGINE_LABEL: Record<EngineStatus, string> = { running: '运行中', starting: '启动中', error: '错误', stopped: '未启动' };

interface StudioToolbarProps {
  mode: GenerationMode;
  onMode: (mode: GenerationMode) => void;
  engine: Pick<Engine, 'status' | 'running' | 'start' | 'stop'>;
  onToggleSettings: () => void;
  onReset: () => void;
}

export function StudioToolbar({ mode, onMode, engine, onToggleSettings, onReset }: StudioToolbarProps) {
  const cloud = mode === 'cloud';
  return (
    <header className="dh-toolbar">
      <div className="dh-toolbar__title">
        <VideoIcon size={18} />
        <span>数字人引擎</span>
        <span className="dh-badge">{cloud ? '自研管线 · 云端模型' : '自研 · 本地推理'}</span>
      </div>
      <div className="dh-modes" role="group">
        <button type="button" className={`dh-mode${cloud ? ' dh-mode--active' : ''}`} onClick={() => onMode('cloud')}>
          云端管线
        </button>
        <button type="button" className={`dh-mode${cloud ? '' : ' dh-mode--active'}`} onClick={() => onMode('local')}>
          本地推理
        </button>
      </div>
      <div className="dh-toolbar__actions">
        {!cloud && (
          <>
            <span className={`dh-engine dh-engine--${engine.status}`}>
              <span className="dh-engine__dot" />
              {ENGINE_LABEL[engine.status]}
            </span>
            {engine.running ? (
              <button type="button" className="dh-icon-btn" title="停止引擎" onClick={() => void engine.stop()}>
                <StopIcon size={15} />
              </button>
            ) : (
              <button
                type="button"
                className="dh-icon-btn"
                title="启动引擎"
                disabled={engine.status === 'starting'}
                onClick={() => void engine.start()}
              >
                <PlayIcon size={15} />
              </button>
            )}
          </>
        )}
        <button type="button" className="dh-icon-btn" title="引擎设置" onClick={onToggleSettings}>
          <SettingsIcon size={15} />
        </button>
        <button type="button" className="dh-icon-btn" title="重置" onClick={onReset}>
          <RefreshIcon size={15} />
        </button>
      </div>
    </header>
  );
}
