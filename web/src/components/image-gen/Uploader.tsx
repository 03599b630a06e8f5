// The source image region: drop, click to choose, or paste.
import { useRef, useState, type ClipboardEvent, type DragEvent } from 'react';
import { UploadIcon } from '../icons/Icons';
import { pastedImage } from './source-file';
import { ACCEPTED_TYPES } from './types';

interface Props {
  image: string | null;
  uploading: boolean;
  onFile: (file: File, via: 'drop' | 'chooser' | 'paste') => void;
  onRemove: () => void;
}

export function Uploader({ image, uploading, onFile, onRemove }: Props) {
  const chooser = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);
  const choose = () => chooser.current?.click();

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const file = event.dataTransfer.files[0];
    if (file && !image) onFile(file, 'drop');
  };
  const onPaste = (event: ClipboardEvent) => {
    if (image) return;
    const file = pastedImage(event.clipboardData?.items);
    if (!file) return;
    event.preventDefault();
    onFile(file, 'paste');
  };

  const classes = ['imggen-upload', image && 'imggen-upload--filled', dragging && 'imggen-upload--drag'].filter(Boolean);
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
      onDragOver={(e) => {
        e.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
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
              <span className="imggen-spinner" />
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
