// The bar that starts a run: what it will use, the start button and, for a pipeline, its cancel.
import type { ReactNode } from 'react';
import { Spinner } from '../ui/Spinner';
import { isBusy } from './run-state';
import type { GenerationStatus } from './types';

export interface GenerateBarProps {
  cloud: boolean;
  avatarName: string | null;
  providerName: string;
  modelName: string;
  status: GenerationStatus;
  // A local run needs the engine; a pipeline starts it itself.
  engineMissing: boolean;
  cancellable: boolean;
  onRun: () => void;
  onCancel: () => void;
}

export function GenerateBar(props: GenerateBarProps) {
  const { status } = props;
  const busy = isBusy(status);
  const label = (running: string, idle: string): ReactNode =>
    status === 'generating' ? (
      <>
        <Spinner /> {running}
      </>
    ) : status === 'preparing' ? (
      '准备中...'
    ) : (
      idle
    );
  return (
    <div className="dh-generate">
      <span className="dh-generate__info">
        {props.avatarName !== null ? `形象: ${props.avatarName}` : <span className="dh-warn">请选择数字人形象</span>}
      </span>
      {props.cloud ? (
        <>
          <span className="dh-generate__info">
            云端: <b>{props.providerName}</b>
          </span>
          <button type="button" className="dh-btn dh-btn--primary" disabled={busy} onClick={props.onRun}>
            {label('管线执行中...', '启动云端管线')}
          </button>
          {status === 'generating' && props.cancellable && (
            <button type="button" className="dh-btn dh-btn--ghost" onClick={props.onCancel}>
              取消
            </button>
          )}
        </>
      ) : (
        <>
          <span className="dh-generate__info">{`模型: ${props.modelName}`}</span>
          <button type="button" className="dh-btn dh-btn--primary" disabled={busy || props.engineMissing} onClick={props.onRun}>
            {label('生成中...', props.engineMissing ? '请先启动引擎' : '生成数字人视频')}
          </button>
        </>
      )}
    </div>
  );
}
