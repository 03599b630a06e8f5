// The chat view: model picker, messages, and the input with attachments, slash commands, voice
// input and screen capture. The page shell owns the conversation and does the sending.
import { useFileDrop } from '../../lib/use-file-drop';
import { PaperclipIcon } from '../icons/Icons';
import { ErrorBanner } from '../ui/ErrorBanner';
import { ChatComposer } from './ChatComposer';
import { ChatHeader } from './ChatHeader';
import { SAVE_FAILED_TEXT, SAVE_FAILED_TITLE } from './chat-state';
import type { GrowingText } from './growing-text';
import type { ChatMessage } from './message';
import { MessageList } from './MessageList';
import { useAttachments } from './use-attachments';
import { useChatInput } from './use-chat-input';
import { useChatModel } from './use-chat-model';

export interface ChatPanelProps {
  messages: ChatMessage[];
  // The reply streaming into the last message while thinking; without it, that message's content.
  reply?: GrowingText | null;
  isThinking: boolean;
  // The last write to local storage was refused: a banner says so until it is closed.
  saveFailed?: boolean;
  onDismissSaveFailure?: () => void;
  onSend: (content: string, model: string) => void;
  onToggleSidebar: () => void;
  sidebarCollapsed: boolean;
  selectedModel?: string;
  onModelChange?: (model: string) => void;
  onSlashCommand?: (command: string, args: string) => void;
}

export function ChatPanel({
  messages,
  reply,
  isThinking,
  saveFailed,
  onDismissSaveFailure,
  onSend,
  onToggleSidebar,
  sidebarCollapsed,
  selectedModel,
  onModelChange,
  onSlashCommand,
}: ChatPanelProps) {
  const chatModel = useChatModel(selectedModel, onModelChange);
  const input = useChatInput();
  const attachments = useAttachments(messages);
  const drop = useFileDrop((files) => void attachments.attach(files));

  return (
    <div className="chat-main" onDragOver={drop.onDragOver} onDragLeave={drop.onDragLeave} onDrop={drop.onDrop}>
      {drop.dragging && (
        <div className="chat-drag-overlay">
          <PaperclipIcon size={48} />
          <span>释放以上传文件</span>
        </div>
      )}
      <ChatHeader sidebarCollapsed={sidebarCollapsed} onToggleSidebar={onToggleSidebar} chatModel={chatModel} />
      {saveFailed && <ErrorBanner name="chat-save-error" title={SAVE_FAILED_TITLE} text={SAVE_FAILED_TEXT} onClose={onDismissSaveFailure} />}
      <MessageList messages={messages} reply={reply ?? null} isThinking={isThinking} onSuggestInput={input.suggest} onSuggestCommand={onSlashCommand} />
      <ChatComposer
        input={input}
        attachments={attachments}
        isThinking={isThinking}
        onSend={(content) => onSend(content, chatModel.model)}
        onSlashCommand={onSlashCommand}
      />
    </div>
  );
}
