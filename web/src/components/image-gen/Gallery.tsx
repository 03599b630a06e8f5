// The results: heading and clearing, placeholder tiles while a request runs, the cards, and the
// preview over the whole window.
import { useState } from 'react';
import { saveAddress } from '../../lib/download';
import { ImageIcon } from '../icons/Icons';
import { Lightbox } from './Lightbox';
import { downloadName } from './result-names';
import { ResultCard } from './ResultCard';
import type { GeneratedImage } from './types';
import './gallery.css';

interface Props {
  results: readonly GeneratedImage[];
  placeholders: number;
  regeneratingId: string | null;
  copiedId: string | null;
  onCopy: (image: GeneratedImage) => void;
  onRegenerate: (image: GeneratedImage) => void;
  onClear: () => void;
}

const download = (image: GeneratedImage) => void saveAddress(image.url, downloadName(image.id, image.url));

export function Gallery({ results, placeholders, regeneratingId, copiedId, onCopy, onRegenerate, onClear }: Props) {
  const [lightbox, setLightbox] = useState<number | null>(null);
  const clear = () => {
    onClear();
    setLightbox(null);
  };

  return (
    <>
      <section className="imggen-results">
        <div className="imggen-results__head">
          <h3>
            生成结果{results.length > 0 && <span className="imggen-results__count">{results.length}</span>}
          </h3>
          {results.length > 0 && (
            <button type="button" className="imggen-results__clear" onClick={clear}>
              清空
            </button>
          )}
        </div>
        {placeholders > 0 || results.length > 0 ? (
          <div className="imggen-gallery">
            {Array.from({ length: placeholders }, (_, n) => (
              <div key={`skeleton-${n}`} className="imggen-skeleton" />
            ))}
            {results.map((image, n) => (
              <ResultCard
                key={image.id}
                image={image}
                copied={copiedId === image.id}
                regenerating={regeneratingId === image.id}
                onOpen={() => setLightbox(n)}
                onDownload={() => download(image)}
                onCopy={() => onCopy(image)}
                onRegenerate={() => onRegenerate(image)}
              />
            ))}
          </div>
        ) : (
          <div className="imggen-empty">
            <ImageIcon size={36} />
            <p className="imggen-empty__title">还没有生成结果</p>
            <p className="imggen-empty__hint">在上方输入提示词或上传图片，开始你的创作</p>
          </div>
        )}
      </section>

      {lightbox !== null && results[lightbox] && <Lightbox images={results} index={lightbox} onIndex={setLightbox} onDownload={download} />}
    </>
  );
}
