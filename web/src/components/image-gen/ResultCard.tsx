// One result in the gallery: the image that opens the preview, and download, copy link and
// regenerate.
import { CheckIcon, CopyIcon, DownloadIcon, RefreshIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import type { GeneratedImage } from './types';
import './result-card.css';

interface Props {
  image: GeneratedImage;
  copied: boolean;
  regenerating: boolean;
  onOpen: () => void;
  onDownload: () => void;
  onCopy: () => void;
  onRegenerate: () => void;
}

export function ResultCard({ image, copied, regenerating, onOpen, onDownload, onCopy, onRegenerate }: Props) {
  return (
    <article className="imggen-card" data-image-id={image.id}>
      <button type="button" className="imggen-card__open" onClick={onOpen}>
        <img className="imggen-card__image" src={image.url} alt={image.prompt} loading="lazy" />
        <span className="imggen-card__preview">预览</span>
      </button>
      <div className="imggen-card__actions">
        <button type="button" title="下载" aria-label="下载" onClick={onDownload}>
          <DownloadIcon size={14} />
        </button>
        <button type="button" title={copied ? '已复制' : '复制链接'} aria-label="复制链接" onClick={onCopy}>
          {copied ? <CheckIcon size={14} /> : <CopyIcon size={14} />}
        </button>
        <button type="button" title="重新生成" aria-label="重新生成" disabled={regenerating} onClick={onRegenerate}>
          {regenerating ? <Spinner /> : <RefreshIcon size={14} />}
        </button>
      </div>
    </article>
  );
}
