// The conversation list beside the chat view: date groups, search, rename and delete, and the
// user's card. The page shell owns the conversations and carries out every choice.
import { useState } from 'react';
import { useLiveState } from '../../../lib/use-live-state';
import { CloseIcon, CollapseIcon, GearIcon, PlusIcon, SearchIcon } from '../../icons/Icons';
import type { UserInfo } from '../../../lib/user-info';
import type { Conversation } from './conversation';
import { ConversationItem } from './ConversationItem';
import { filterConversations, formatRelative, groupByDate } from './grouping';
import './conversations.css';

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

export function avatarLetter(name: string | undefined): string {
  const first = name ? [...name][0] : undefined;
  return first ? first.toUpperCase() : 'U';
}

function UserCard({ user, onLogout }: { user: UserInfo | null; onLogout: () => void }) {
  return (
    <div className="conv-sidebar__footer">
      <div className="conv-sidebar__user">
        <div className="conv-sidebar__user-avatar">
          {user?.avatar ? <img src={user.avatar} alt="" width={34} height={34} /> : avatarLetter(user?.name)}
        </div>
        <div className="conv-sidebar__user-info">
          <div className="conv-sidebar__user-name">{user?.name || '未登录'}</div>
          <div className="conv-sidebar__user-plan">{user?.plan === 'pro' ? 'Pro 会员' : '免费版'}</div>
        </div>
        <button type="button" className="conv-sidebar__logout" title="退出登录" onClick={onLogout}>
          <GearIcon size={16} />
        </button>
      </div>
    </div>
  );
}

export function ConversationSidebar(props: ConversationSidebarProps) {
  const { conversations, activeId, collapsed, user, onSelect, onNew, onDelete, onRename, onToggle, onLogout } = props;
  const [search, setSearch] = useState('');
  // Enter or Escape ends editing before the box goes away and blurs: only the first end counts.
  const [editing, editingRef, setEditing] = useLiveState<{ id: string; draft: string } | null>(null);

  const startRename = (id: string, title: string) => setEditing({ id, draft: title });

  const typeDraft = (draft: string) => setEditing((current) => current && { ...current, draft });

  const finishRename = (confirm: boolean) => {
    const ended = editingRef.current;
    if (!ended) return;
    setEditing(null);
    const title = ended.draft.trim();
    if (confirm && title) onRename(ended.id, title);
  };

  if (collapsed) {
    return (
      <aside className="conv-sidebar conv-sidebar--collapsed">
        <button type="button" className="conv-sidebar__expand-btn" title="展开侧边栏" onClick={onToggle}>
          <CollapseIcon size={18} />
        </button>
        <button type="button" className="conv-sidebar__new-collapsed" title="新建对话" onClick={onNew}>
          <PlusIcon size={18} />
        </button>
      </aside>
    );
  }

  const now = Date.now();
  const groups = groupByDate(filterConversations(conversations, search), now);
  return (
    <aside className="conv-sidebar">
      <div className="conv-sidebar__header">
        <span className="conv-sidebar__brand">Pelkin</span>
        <button type="button" className="conv-sidebar__collapse-btn" title="折叠侧边栏" onClick={onToggle}>
          <CollapseIcon size={16} />
        </button>
      </div>
      <div className="conv-sidebar__new-wrapper">
        <button type="button" className="conv-sidebar__new-btn" onClick={onNew}>
          <PlusIcon size={16} />
          新建对话
        </button>
      </div>
      <div className="conv-sidebar__search">
        <SearchIcon size={14} className="conv-sidebar__search-icon" />
        <input
          className="conv-sidebar__search-input"
          placeholder="搜索对话..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        {search !== '' && (
          <button type="button" className="conv-sidebar__search-clear" onClick={() => setSearch('')}>
            <CloseIcon size={12} />
          </button>
        )}
      </div>
      <div className="conv-sidebar__list">
        {groups.length === 0 ? (
          <div className="conv-sidebar__empty">{search !== '' ? '未找到匹配的对话' : '暂无对话，点击上方新建'}</div>
        ) : (
          groups.map((g) => (
            <div key={g.label} className="conv-sidebar__group">
              <div className="conv-sidebar__group-label">{g.label}</div>
              {g.conversations.map((c) => (
                <ConversationItem
                  key={c.id}
                  conversation={c}
                  active={c.id === activeId}
                  timeText={formatRelative(c.updatedAt, now)}
                  draft={editing?.id === c.id ? editing.draft : null}
                  onSelect={onSelect}
                  onDelete={onDelete}
                  onStartRename={startRename}
                  onDraft={typeDraft}
                  onFinishRename={finishRename}
                />
              ))}
            </div>
          ))
        )}
      </div>
      <UserCard user={user} onLogout={onLogout} />
    </aside>
  );
}
