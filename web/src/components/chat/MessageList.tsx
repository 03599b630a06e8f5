// The message area: the welcome screen while empty, else the messages, scrolled to the end.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { AiIcon, SparkleIcon } from '../icons/Icons';
import type { GrowingText } from './growing-text';
import { ImageChoicesContext, messageChoices } from './image-choices';
import type { ChatMessage } from './message';
import { MessageContent, StreamingContent } from './MessageContent';

interface Suggestion {
  icon: string;
  title: string;
  desc: string;
  action: { input: string } | { command: string };
}

const SUGGESTIONS: readonly Suggestion[] = [
  { icon: '📝', title: '写代码', desc: '帮我写一个 React 组件', action: { input: '帮我写一个 React 组件' } },
  { icon: '⚡', title: 'Work 模式', desc: '复杂任务多模型并行', action: { command: 'work' } },
  { icon: '🖼', title: 'AI 绘画', desc: '文生图 · 图生图', action: { command: 'image' } },
  { icon: '🎨', title: '自由画布', desc: '无限画布 · 图层创作', action: { command: 'canvas' } },
];

interface MessageListProps {
  messages: readonly ChatMessage[];
  reply: GrowingText | null;
  isThinking: boolean;
  onSuggestInput: (text: string) => void;
  onSuggestCommand?: (command: string, args: string) => void;
}

function Welcome({ onSuggestInput, onSuggestCommand }: Pick<MessageListProps, 'onSuggestInput' | 'onSuggestCommand'>) {
  return (
    <div className="chat-welcome">
      <div className="chat-welcome__logo">
        <SparkleIcon size={48} />
      </div>
      <h2 className="chat-welcome__title">有什么可以帮你的？</h2>
      <div className="chat-welcome__suggestions">
        {SUGGESTIONS.map((s) => (
          <button
            key={s.title}
            type="button"
            className="chat-welcome__suggestion"
            onClick={() => ('input' in s.action ? onSuggestInput(s.action.input) : onSuggestCommand?.(s.action.command, ''))}
          >
            <span className="chat-welcome__suggestion-icon">{s.icon}</span>
            <span className="chat-welcome__suggestion-title">{s.title}</span>
            <span className="chat-welcome__suggestion-desc">{s.desc}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

// The message a reply streams into: dots until its first text, then the text and a cursor.
function Streaming({ content }: { content: GrowingText | string }) {
  if (content.length === 0) {
    return (
      <div className="chat-typing">
        <span className="chat-typing__dot" />
        <span className="chat-typing__dot" />
        <span className="chat-typing__dot" />
      </div>
    );
  }
  return (
    <>
      {typeof content === 'string' ? <MessageContent content={content} /> : <StreamingContent text={content} />}
      <span className="chat-cursor">▋</span>
    </>
  );
}

// A message's part of the list's image choices, the same object while the message stays.
function MessageImages({ store, messageId, children }: { store: Set<string>; messageId: string; children: ReactNode }) {
  const choices = useMemo(() => messageChoices(store, messageId), [store, messageId]);
  return <ImageChoicesContext.Provider value={choices}>{children}</ImageChoicesContext.Provider>;
}

export function MessageList({ messages, reply, isThinking, onSuggestInput, onSuggestCommand }: MessageListProps) {
  const end = useRef<HTMLDivElement>(null);
  const [imageChoices] = useState(() => new Set<string>());
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages, reply, isThinking]);

  if (messages.length === 0) {
    return (
      <div className="chat-main__messages">
        <Welcome onSuggestInput={onSuggestInput} onSuggestCommand={onSuggestCommand} />
      </div>
    );
  }

  const last = messages[messages.length - 1];
  const streaming = isThinking && last.role === 'assistant';
  return (
    <div className="chat-main__messages">
      <div className="chat-messages-container">
        {messages.map((m) =>
          m.role === 'user' ? (
            <div key={m.id} className="chat-msg chat-msg--user">
              <div className="chat-msg__user-bubble">
                <MessageImages store={imageChoices} messageId={m.id}>
                  <MessageContent content={m.content} />
                </MessageImages>
              </div>
            </div>
          ) : (
            <div key={m.id} className={`chat-msg chat-msg--${m.role}`}>
              <div className="chat-msg__assistant">
                <div className="chat-msg__avatar">
                  <AiIcon size={18} />
                </div>
                <div className="chat-msg__content">
                  <MessageImages store={imageChoices} messageId={m.id}>
                    {streaming && m === last ? <Streaming content={reply ?? m.content} /> : <MessageContent content={m.content} />}
                  </MessageImages>
                </div>
              </div>
            </div>
          ),
        )}
        <div ref={end} />
      </div>
    </div>
  );
}
