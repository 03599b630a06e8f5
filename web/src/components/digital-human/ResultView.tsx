// The finished run: its video (inside the desktop) and what it took.
import { DownloadIcon, VideoIcon } from '../icons/Icons';
import { mediaUrl } from './media-url';
import type { GenerationResult } from './types';

interface ResultViewProps {
  result: GenerationResult;
  desktop: boolean;
  onReset: () => void;
}

export function ResultView({ result, desktop, onReset }: ResultViewProps) {
  return (
    <section className="dh-section dh-result">
      <h3 className="dh-section__title">生成成功</h3>
      {desktop && result.videoPath ? (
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
        <button type="button" className="dh-btn dh-btn--ghost" onClick={onReset}>
          重新生成
        </button>
      </div>
    </section>
  );
}
