// The source image region: drop, click to choose, or paste.
import { useRef, type ClipboardEvent } from 'react';
import { useFileDrop } from '../../lib/use-file-drop';
import { UploadIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { pastedImage, type FileVia } from './source-file';
import { ACCEPTED_TYPES } from './types';
import './uploader.css';

interface Props {
  image: string | null;
  uploading: boolean;
  onFile: (file: File, via: FileVia) => void;
  onRemove: () => void;
}

export function Uploader({ image, uploading, onFile, onRemove }: Props) {
  const chooser = useRef<HTMLInputElement>(null);
  const choose = () => chooser.current?.click();
  // A drop is ignored while a source image is shown; "更换" replaces it through the chooser.
  const drop = useFileDrop(([file]) => {
    if (file && !image) onFile(file, 'drop');
  });
  const onPaste = (event: ClipboardEvent) => {
    if (image) return;
    const file = pastedImage(event.clipboardData?.items);
    if (!file) return;
    event.preventDefault();
    onFile(file, 'paste');
  };

  const classes = ['imggen-upload', image && 'imggen-upload--filled', drop.dragging && 'imggen-upload--drag'].filter(Boolean);
  return (
    <div
      className={classes.join(' ')}
      role="button"
      tabIndex={0}
      aria-label="上传图片：拖拽、点击或粘贴"
      onClick={() => !image && !uploading && choose()}
      onKeyDown={(e) => {
        if (!image && (e.key === 'Enter' || e.key === ' ')) {
          e.preventDefault();
          choose();
        }
      }}
      onDragOver={drop.onDragOver}
      onDragLeave={drop.onDragLeave}
      onDrop={drop.onDrop}
      onPaste={onPaste}
    >
      <input
        ref={chooser}
        type="file"
        hidden
        accept={ACCEPTED_TYPES.join(',')}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';  // the same file can be chosen again
          if (file) onFile(file, 'chooser');
        }}
      />
      {image ? (
        <>
          <img className="imggen-upload__preview" src={image} alt="源图片" />
          {uploading && (
            <div className="imggen-upload__busy">
              <Spinner />
              上传中…
            </div>
          )}
          <div className="imggen-upload__actions">
            <button
              type="button"
              onClick={(e) => {
                e.stopPropagation();
                choose();
              }}
            >
              更换
            </button>
            <button
              type="button"
              onClick={(e) => {
                e.stopPropagation();
                onRemove();
              }}
            >
              移除
            </button>
          </div>
        </>
      ) : (
        <div className="imggen-upload__empty">
          <UploadIcon size={26} />
          <p>拖拽、点击或粘贴上传图片</p>
          <p className="imggen-upload__hint">支持 PNG / JPG / WEBP / GIF，最大 10MB</p>
        </div>
      )}
    </div>
  );
}
