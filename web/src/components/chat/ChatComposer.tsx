// Where a message is written: its attachments, the slash menu, the tools (file, voice, screen
// capture) and the box with its send button. A typed command goes to the shell instead.
import { useRef, type ChangeEvent, type ClipboardEvent, type KeyboardEvent } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';
import { MicIcon, PaperclipIcon, ScreenshotIcon, SendIcon } from '../icons/Icons';
import { AttachmentStrip } from './AttachmentStrip';
import { withImageMarks } from './attachments';
import { captureScreenshot } from './screen-capture';
import { SlashMenu } from './SlashMenu';
import { parseSlash, slashMenuItems } from './slash-commands';
import type { Attachments } from './use-attachments';
import type { ChatInput } from './use-chat-input';
import { useVoiceInput } from './use-voice-input';

interface ChatComposerProps {
  input: ChatInput;
  attachments: Attachments;
  isThinking: boolean;
  onSend: (content: string) => void;
  onSlashCommand?: (command: string, args: string) => void;
}

export function ChatComposer({ input, attachments, isThinking, onSend, onSlashCommand }: ChatComposerProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const slashArea = useRef<HTMLDivElement>(null);
  const voice = useVoiceInput(input.change);
  usePressOutside(slashArea, input.slashOpen, input.closeSlash);

  const send = () => {
    const text = input.text.trim();
    if (!text || isThinking) return;
    const typed = onSlashCommand ? parseSlash(text) : null;
    if (typed) onSlashCommand?.(typed.command, typed.args);
    else onSend(withImageMarks(text, attachments.take()));
    input.reset();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const images = [...event.clipboardData.items]
      .filter((item) => item.type.startsWith('image/'))
      .map((item) => item.getAsFile())
      .filter((file): file is File => file !== null);
    if (images.length === 0) return;
    event.preventDefault();
    void attachments.attach(images);
  };

  const onChoose = (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])];
    event.target.value = '';
    void attachments.attach(files);
  };

  const screenshot = async () => {
    let file: File;
    try {
      file = await captureScreenshot();
    } catch {
      alert('截图功能需要屏幕共享权限');
      return;
    }
    await attachments.attach([file]);
  };

  const slashItems = input.slashOpen ? slashMenuItems(input.text) : null;
  const canSend = input.text.trim() !== '' && !isThinking;

  return (
    <div className="chat-main__input-area">
      <AttachmentStrip attachments={attachments.list} onRemove={attachments.remove} />
      <div ref={slashArea}>
        {slashItems && (
          <SlashMenu
            items={slashItems}
            onChoose={(cmd) => {
              input.reset();
              onSlashCommand?.(cmd, '');
            }}
          />
        )}
      </div>
      <div className="chat-input-wrapper">
        <div className="chat-input__toolbar">
          <button type="button" className="chat-input__tool-btn" title="上传文件" onClick={() => chooser.current?.click()}>
            <PaperclipIcon size={18} />
          </button>
          <button
            type="button"
            className={`chat-input__tool-btn${voice.recording ? ' chat-input__tool-btn--active' : ''}`}
            title="语音输入"
            onClick={voice.toggle}
          >
            <MicIcon size={18} />
          </button>
          <button type="button" className="chat-input__tool-btn" title="截图" onClick={() => void screenshot()}>
            <ScreenshotIcon size={18} />
          </button>
        </div>
        <input ref={chooser} type="file" multiple hidden onChange={onChoose} />
        <textarea
          ref={input.box}
          className="chat-input"
          rows={1}
          value={input.text}
          disabled={isThinking}
          placeholder="发送消息给 Pelkin AI...  (输入 / 查看命令)"
          onChange={(e) => input.change(e.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <button type="button" className="chat-input__send" title="发送" disabled={!canSend} onClick={send}>
          <SendIcon size={18} />
        </button>
      </div>
      <div className="chat-input__hint">Pelkin 可能会犯错。请核查重要信息。 · 按 / 使用命令 · 拖拽文件上传</div>
    </div>
  );
}
