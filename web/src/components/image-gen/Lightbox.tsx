// The preview over the whole window, stepping through the results.
import { useEffect } from 'react';
import { ChevronRightIcon, CloseIcon, DownloadIcon } from '../icons/Icons';
import type { GeneratedImage } from './types';
import './lightbox.css';

interface Props {
  images: readonly GeneratedImage[];
  index: number;
  onIndex: (index: number | null) => void;
  onDownload: (image: GeneratedImage) => void;
}

const STEPS = [
  { by: -1, side: 'prev', label: '上一张' },
  { by: 1, side: 'next', label: '下一张' },
] as const;

export const stepIndex = (index: number, by: 1 | -1, count: number): number => (index + by + count) % count;

export function Lightbox({ images, index, onIndex, onDownload }: Props) {
  const count = images.length;
  const image = images[index];

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onIndex(null);
      else if (event.key === 'ArrowLeft' && count > 1) onIndex(stepIndex(index, -1, count));
      else if (event.key === 'ArrowRight' && count > 1) onIndex(stepIndex(index, 1, count));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [index, count, onIndex]);

  if (!image) return null;
  return (
    <div className="imggen-lightbox" role="dialog" aria-modal="true" onClick={() => onIndex(null)}>
      <button type="button" className="imggen-lightbox__close" aria-label="关闭" onClick={() => onIndex(null)}>
        <CloseIcon size={18} />
      </button>
      {count > 1 &&
        STEPS.map(({ by, side, label }) => (
          <button
            key={side}
            type="button"
            className={`imggen-lightbox__step imggen-lightbox__step--${side}`}
            aria-label={label}
            onClick={(e) => {
              e.stopPropagation();
              onIndex(stepIndex(index, by, count));
            }}
          >
            <ChevronRightIcon size={20} />
          </button>
        ))}
      <div className="imggen-lightbox__stage" onClick={(e) => e.stopPropagation()}>
        <img className="imggen-lightbox__image" src={image.url} alt={image.prompt} />
        <div className="imggen-lightbox__bar">
          <p className="imggen-lightbox__prompt">{image.prompt}</p>
          {count > 1 && (
            <span className="imggen-lightbox__pos">
              {index + 1} / {count}
            </span>
          )}
          <button type="button" className="imggen-lightbox__download" onClick={() => onDownload(image)}>
            <DownloadIcon size={14} />
            下载
          </button>
        </div>
      </div>
    </div>
  );
}
