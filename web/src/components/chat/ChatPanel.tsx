// The chat view: model picker, messages, and the input with attachments, slash commands, voice
// input and screen capture. The page shell owns the conversation and does the sending.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ChangeEvent, type ClipboardEvent, type KeyboardEvent } from 'react';
import { useFileDrop } from '../../lib/use-file-drop';
import { useLiveState } from '../../lib/use-live-state';
import { usePressOutside } from '../../lib/use-press-outside';
import { CollapseIcon, MicIcon, PaperclipIcon, PlusIcon, ScreenshotIcon, SendIcon } from '../icons/Icons';
import { AttachmentStrip } from './AttachmentStrip';
import { attachedFiles, uploadFile, withImageMarks, type Attachment } from './attachments';
import type { ChatMessage } from './message';
import { MessageList } from './MessageList';
import { ModelPicker } from './ModelPicker';
import { captureScreenshot } from './screen-capture';
import { requestModels, type ModelInfo } from './service';
import { SlashMenu } from './SlashMenu';
import { parseSlash, slashMenuItems } from './slash-commands';
import { recognizerConstructor, startRecognition, type Recognizer } from './speech';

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

const INPUT_MAX_HEIGHT = 200;

// One line while empty, else the content's height up to the limit (then it scrolls).
function fitHeight(box: HTMLTextAreaElement | null) {
  if (!box) return;
  box.style.height = 'auto';
  if (box.value) box.style.height = `${Math.min(box.scrollHeight, INPUT_MAX_HEIGHT)}px`;
}

export function ChatPanel({
  messages,
  isThinking,
  onSend,
  onToggleSidebar,
  sidebarCollapsed,
  selectedModel,
  onModelChange,
  onSlashCommand,
}: ChatPanelProps) {
  const [input, setInput] = useState('');
  const [model, setModel] = useState(selectedModel ?? '');
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [slashOpen, setSlashOpen] = useState(false);
  // Read at once, so that a file's object URL counts as shown from the moment it is attached.
  const [attachments, attached, setAttached] = useLiveState<Attachment[]>([]);
  const [recording, setRecording] = useState(false);

  const box = useRef<HTMLTextAreaElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const slashArea = useRef<HTMLDivElement>(null);
  const recognizer = useRef<Recognizer | null>(null);
  const mounted = useRef(true);
  // Read once: the first model is picked only when the view appeared without a selection.
  const appearedWithModel = useRef(Boolean(selectedModel));
  const latest = useRef({ messages, onModelChange });
  latest.current = { messages, onModelChange };
  // Object URLs live while the strip or the messages shown refer to them.
  const releaseStale = () =>
    attachedFiles.releaseUnused([...attached.current.map((a) => a.url), ...latest.current.messages.map((m) => m.content)]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      recognizer.current?.stop();
      recognizer.current = null;
      // The strip goes with the view; images already sent stay while their messages are shown.
      attached.current = [];
      releaseStale();
    };
  }, []);

  useEffect(() => {
    const controller = new AbortController();
    void requestModels(controller.signal).then((list) => {
      if (controller.signal.aborted) return;
      if (list.length > 0) {
        setModels(list);
        if (!appearedWithModel.current) {
          appearedWithModel.current = true;
          setModel(list[0].id);
          latest.current.onModelChange?.(list[0].id);
        }
      }
      setLoading(false);
    });
    return () => controller.abort();
  }, []);

  useEffect(() => {
    if (selectedModel) setModel(selectedModel);
  }, [selectedModel]);

  useEffect(releaseStale, [attachments, messages]);

  useLayoutEffect(() => fitHeight(box.current), [input]);

  const closeSlash = useCallback(() => setSlashOpen(false), []);
  usePressOutside(slashArea, slashOpen, closeSlash);

  const changeInput = (text: string) => {
    setInput(text);
    setSlashOpen(slashMenuItems(text) !== null);
  };

  const resetInput = () => {
    setInput('');
    setSlashOpen(false);
  };

  const attach = async (files: readonly File[]) => {
    for (const file of files) {
      if (!mounted.current) return;
      const attachment = await uploadFile(file);
      if (!attachment) continue;
      if (!mounted.current) {
        attachedFiles.release(attachment.url);
        return;
      }
      setAttached([...attached.current, attachment]);
    }
  };

  const send = () => {
    const text = input.trim();
    if (!text || isThinking) return;
    const typed = onSlashCommand ? parseSlash(text) : null;
    if (typed) {
      onSlashCommand?.(typed.command, typed.args);
      resetInput();
      return;
    }
    const content = withImageMarks(text, attached.current);
    setAttached([]);
    onSend(content, model);
    resetInput();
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
    void attach(images);
  };

  const onChoose = (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])];
    event.target.value = '';
    void attach(files);
  };

  const drop = useFileDrop((files) => void attach(files));

  const toggleVoice = () => {
    if (recording) {
      recognizer.current?.stop();
      recognizer.current = null;
      setRecording(false);
      return;
    }
    const Recognition = recognizerConstructor();
    if (!Recognition) {
      alert('当前浏览器不支持语音输入');
      return;
    }
    try {
      recognizer.current = startRecognition(Recognition, changeInput, () => {
        recognizer.current = null;
        if (mounted.current) setRecording(false);
      });
      setRecording(true);
    } catch {
      // A recognizer that fails to start ends recording at once, as any recognition error does.
      recognizer.current = null;
    }
  };

  const screenshot = async () => {
    let file: File;
    try {
      file = await captureScreenshot();
    } catch {
      alert('截图功能需要屏幕共享权限');
      return;
    }
    await attach([file]);
  };

  const pickModel = (id: string) => {
    setModel(id);
    onModelChange?.(id);
  };

  const slashItems = slashOpen ? slashMenuItems(input) : null;
  const canSend = input.trim() !== '' && !isThinking;

  return (
    <div className="chat-main" onDragOver={drop.onDragOver} onDragLeave={drop.onDragLeave} onDrop={drop.onDrop}>
      {drop.dragging && (
        <div className="chat-drag-overlay">
          <PaperclipIcon size={48} />
          <span>释放以上传文件</span>
        </div>
      )}
      <div className="chat-main__header">
        {sidebarCollapsed ? (
          <button type="button" className="chat-main__sidebar-toggle" title="展开侧边栏" onClick={onToggleSidebar}>
            <CollapseIcon size={18} />
          </button>
        ) : (
          <span />
        )}
        <div className="chat-main__header-center">
          <ModelPicker models={models} loading={loading} selected={model} onPick={pickModel} />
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

      <MessageList
        messages={messages}
        isThinking={isThinking}
        onSuggestInput={(text) => {
          changeInput(text);
          box.current?.focus();
        }}
        onSuggestCommand={onSlashCommand}
      />

      <div className="chat-main__input-area">
        <AttachmentStrip
          attachments={attachments}
          onRemove={(index) => setAttached(attached.current.filter((_, i) => i !== index))}
        />
        <div ref={slashArea}>
          {slashItems && (
            <SlashMenu
              items={slashItems}
              onChoose={(cmd) => {
                resetInput();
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
              className={`chat-input__tool-btn${recording ? ' chat-input__tool-btn--active' : ''}`}
              title="语音输入"
              onClick={toggleVoice}
            >
              <MicIcon size={18} />
            </button>
            <button type="button" className="chat-input__tool-btn" title="截图" onClick={() => void screenshot()}>
              <ScreenshotIcon size={18} />
            </button>
          </div>
          <input ref={chooser} type="file" multiple hidden onChange={onChoose} />
          <textarea
            ref={box}
            className="chat-input"
            rows={1}
            value={input}
            disabled={isThinking}
            placeholder="发送消息给 Pelkin AI...  (输入 / 查看命令)"
            onChange={(e) => changeInput(e.target.value)}
            onKeyDown={onKeyDown}
            onPaste={onPaste}
          />
          <button type="button" className="chat-input__send" title="发送" disabled={!canSend} onClick={send}>
            <SendIcon size={18} />
          </button>
        </div>
        <div className="chat-input__hint">Pelkin 可能会犯错。请核查重要信息。 · 按 / 使用命令 · 拖拽文件上传</div>
      </div>
    </div>
  );
}
