// The chat's header: the sidebar's toggle while it is collapsed, the model picker and the new button.
import { CollapseIcon, PlusIcon } from '../icons/Icons';
import { ModelPicker } from './ModelPicker';
import type { ChatModel } from './use-chat-model';

interface ChatHeaderProps {
  sidebarCollapsed: boolean;
  onToggleSidebar: () => void;
  chatModel: ChatModel;
}

export function ChatHeader({ sidebarCollapsed, onToggleSidebar, chatModel }: ChatHeaderProps) {
  return (
    <div className="chat-main__header">
      {sidebarCollapsed ? (
        <button type="button" className="chat-main__sidebar-toggle" title="展开侧边栏" onClick={onToggleSidebar}>
          <CollapseIcon size={18} />
        </button>
      ) : (
        <span />
      )}
      <div className="chat-main__header-center">
        <ModelPicker models={chatModel.models} loading={chatModel.loading} selected={chatModel.model} onPick={chatModel.pick} />
      </div>
      <button
        type="button"
        className="chat-main__new-btn"
        title="新建对话"
        onClick={() => {
          if (sidebarCollapsed) onToggleSidebar();
        }}
      >
        <PlusIcon size={18} />
      </button>
    </div>
  );
}
