// The chat view: the conversation list beside the chat panel, over the page shell's conversations.
import { useContext } from 'react';
import { ConversationSidebar } from './conversations/ConversationSidebar';
import { ChatPanel } from './ChatPanel';
import { ChatSessionContext } from './session';
import './chat.css';

export function ChatView() {
  const session = useContext(ChatSessionContext);
  if (!session) return null;
  const { chat, user, signOut } = session;
  return (
    <>
      <ConversationSidebar
        conversations={chat.conversations}
        activeId={chat.activeId}
        collapsed={chat.collapsed}
        user={user}
        onSelect={chat.selectConversation}
        onNew={chat.newConversation}
        onDelete={chat.deleteConversation}
        onRename={chat.renameConversation}
        onToggle={chat.toggleCollapsed}
        onLogout={signOut}
      />
      <ChatPanel
        messages={chat.messages}
        reply={chat.reply}
        isThinking={chat.thinking}
        saveFailed={chat.saveFailed}
        onDismissSaveFailure={chat.dismissSaveFailure}
        onSend={chat.sendMessage}
        onToggleSidebar={chat.toggleCollapsed}
        sidebarCollapsed={chat.collapsed}
        selectedModel={chat.model}
        onModelChange={chat.setModel}
        onSlashCommand={chat.onSlashCommand}
      />
    </>
  );
}
