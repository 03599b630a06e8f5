// Minimal chat panel: the messages and a text box that sends.
import { useState } from 'react';
import type { ChatMessage } from './message';

export interface ChatPanelProps {
  messages: ChatMessage[];
  isThinking: boolean;
  onSend: (content: string, model: string) => void;
  onToggleSidebar: () => void;
  sidebarCollapsed: boolean;
  selectedModel?: string;
  onModelChange?: (model: string) => void;
  onSlashCommand?: (command: string, args: string) => void;
}

export function ChatPanel({ messages, isThinking, onSend, selectedModel = '' }: ChatPanelProps) {
  const [input, setInput] = useState('');
  const text = input.trim();
  const send = () => {
    if (!text || isThinking) return;
    onSend(text, selectedModel);
    setInput('');
  };
  return (
    <div className="chat-main">
      <div className="chat-main__messages">
        <div className="chat-messages-container">
          {messages.map((m) => (
            <div key={m.id} className={`chat-msg chat-msg--${m.role}`}>
              <div className="chat-msg__content">{m.content}</div>
            </div>
          ))}
        </div>
      </div>
      <div className="chat-main__input-area">
        <div className="chat-input-wrapper">
          <textarea
            className="chat-input"
            rows={1}
            value={input}
            disabled={isThinking}
            onChange={(e) => setInput(e.target.value)}
          />
          <button type="button" className="chat-input__send" title="发送" disabled={!text || isThinking} onClick={send}>
            发送
          </button>
        </div>
      </div>
    </div>
  );
}
