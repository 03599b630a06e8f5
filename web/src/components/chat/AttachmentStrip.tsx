// The attachments waiting above the input: thumbnails for images, a paperclip and name otherwise.
import { PaperclipIcon } from '../icons/Icons';
import type { Attachment } from './attachments';

interface AttachmentStripProps {
  attachments: readonly Attachment[];
  onRemove: (index: number) => void;
}

export function AttachmentStrip({ attachments, onRemove }: AttachmentStripProps) {
  if (attachments.length === 0) return null;
  return (
    <div className="chat-attachments">
      {attachments.map((a, i) => (
        <div key={`${a.url}-${i}`} className="chat-attachment">
          {a.type === 'image' ? (
            <img className="chat-attachment__preview" src={a.url} alt={a.name} />
          ) : (
            <div className="chat-attachment__file">
              <PaperclipIcon size={16} />
              <span>{a.name}</span>
            </div>
          )}
          <button type="button" className="chat-attachment__remove" onClick={() => onRemove(i)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
