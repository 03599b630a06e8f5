// Minimal conversation list: the entries, opening, deleting and a new conversation.
import type { UserInfo } from '../login/user';
import type { Conversation } from './conversation';

export interface ConversationSidebarProps {
  conversations: Conversation[];
  activeId: string | null;
  collapsed: boolean;
  user: UserInfo | null;
  onSelect: (id: string) => void;
  onNew: () => void;
  onDelete: (id: string) => void;
  onRename: (id: string, title: string) => void;
  onToggle: () => void;
  onLogout: () => void;
}

export function ConversationSidebar({ conversations, activeId, onSelect, onNew, onDelete, onLogout }: ConversationSidebarProps) {
  return (
    <aside className="conv-sidebar">
      <div className="conv-sidebar__new-wrapper">
        <button type="button" className="conv-sidebar__new-btn" onClick={onNew}>
          新建对话
        </button>
      </div>
      <div className="conv-sidebar__list">
        {conversations.map((c) => (
          <div key={c.id} className={`conv-item${c.id === activeId ? ' conv-item--active' : ''}`} onClick={() => onSelect(c.id)}>
            <div className="conv-item__title">{c.title}</div>
            <button
              type="button"
              className="conv-item__action conv-item__action--delete"
              title="删除"
              onClick={(e) => {
                e.stopPropagation();
                onDelete(c.id);
              }}
            >
              ×
            </button>
          </div>
        ))}
      </div>
      <div className="conv-sidebar__footer">
        <button type="button" className="conv-sidebar__logout" title="退出登录" onClick={onLogout}>
          退出登录
        </button>
      </div>
    </aside>
  );
}
