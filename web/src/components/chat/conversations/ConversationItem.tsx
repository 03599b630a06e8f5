// One conversation of the list: its title (or the rename box), its time text and two actions.
import { CloseIcon, EditIcon } from '../../icons/Icons';
import type { Conversation } from './conversation';

interface ConversationItemProps {
  conversation: Conversation;
  active: boolean;
  timeText: string;
  // The title being typed while this item is renamed, else null.
  draft: string | null;
  onSelect: (id: string) => void;
  onDelete: (id: string) => void;
  onStartRename: (id: string, title: string) => void;
  onDraft: (text: string) => void;
  onFinishRename: (confirm: boolean) => void;
}

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

export function ConversationItem(props: ConversationItemProps) {
  const { conversation, active, timeText, draft, onSelect, onDelete, onStartRename, onDraft, onFinishRename } = props;
  const { id, title } = conversation;
  return (
    <div className={`conv-item${active ? ' conv-item--active' : ''}`} onClick={() => draft === null && onSelect(id)}>
      <div className="conv-item__content">
        {draft === null ? (
          <div className="conv-item__title">{title}</div>
        ) : (
          <input
            className="conv-item__edit-input"
            value={draft}
            autoFocus
            onChange={(e) => onDraft(e.target.value)}
            onClick={stop}
            onMouseDown={stop}
            onBlur={() => onFinishRename(true)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') onFinishRename(true);
              else if (e.key === 'Escape') onFinishRename(false);
            }}
          />
        )}
        <div className="conv-item__meta">{timeText}</div>
      </div>
      <div className="conv-item__actions">
        <button
          type="button"
          className="conv-item__action"
          title="重命名"
          onClick={(e) => {
            stop(e);
            onStartRename(id, title);
          }}
        >
          <EditIcon size={14} />
        </button>
        <button
          type="button"
          className="conv-item__action conv-item__action--delete"
          title="删除"
          onClick={(e) => {
            stop(e);
            onDelete(id);
          }}
        >
          <CloseIcon size={14} />
        </button>
      </div>
    </div>
  );
}
