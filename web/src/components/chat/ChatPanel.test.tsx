import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatPanel, type ChatPanelProps } from './ChatPanel';
import type { ChatMessage } from './message';

const MODELS = [
  { id: 'm1', name: '模型一', description: '快', vision: true, reasoning: false, brand: 'A' },
  { id: 'm2', name: '模型二', description: '深', vision: false, reasoning: true, brand: '' },
];

let modelsReply: () => Response;
// Unique across tests, as the page's object URLs are.
let serial = 0;
let created: string[];
let revoked: string[];

beforeEach(() => {
  modelsReply = () => Response.json({ success: true, data: MODELS });
  created = [];
  revoked = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((path: string) => {
      if (path === '/api/models') return Promise.resolve(modelsReply());
      // The upload service is not there: the page's start page answers instead.
      return Promise.resolve(new Response('<!doctype html>', { status: 200 }));
    }),
  );
  URL.createObjectURL = (() => {
    const url = `blob:test/${++serial}`;
    created.push(url);
    return url;
  }) as typeof URL.createObjectURL;
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function setup(overrides: Partial<ChatPanelProps> = {}) {
  const props: ChatPanelProps = {
    messages: [],
    isThinking: false,
    onSend: vi.fn(),
    onToggleSidebar: vi.fn(),
    sidebarCollapsed: false,
    onModelChange: vi.fn(),
    onSlashCommand: vi.fn(),
    ...overrides,
  };
  const view = render(<ChatPanel {...props} />);
  const input = view.container.querySelector('.chat-input') as HTMLTextAreaElement;
  const type = (text: string) => fireEvent.change(input, { target: { value: text } });
  const enter = (shiftKey = false) => fireEvent.keyDown(input, { key: 'Enter', shiftKey });
  return { props, view, input, type, enter };
}

const trigger = () => document.querySelector('.model-dropdown__label')!.textContent;

describe('model list', () => {
  it('picks the first model when the view appeared without one', async () => {
    const { props } = setup();
    expect(trigger()).toBe('加载模型...');
    await waitFor(() => expect(trigger()).toBe('模型一'));
    expect(props.onModelChange).toHaveBeenCalledExactlyOnceWith('m1');
    expect(document.querySelector('.model-dropdown__brand')?.textContent).toBe('A');
  });

  it.each([
    { name: 'a listed model keeps its name', selectedModel: 'm2', label: '模型二' },
    { name: 'an unlisted model shows the prompt', selectedModel: 'qwen3.6-flash', label: '选择模型' },
  ])('with the shell model given, nothing is picked: $name', async ({ selectedModel, label }) => {
    const { props } = setup({ selectedModel });
    await waitFor(() => expect(trigger()).toBe(label));
    expect(props.onModelChange).not.toHaveBeenCalled();
  });

  it('a failed list leaves an empty menu and the prompt', async () => {
    modelsReply = () => new Response('nope', { status: 500 });
    const { props } = setup();
    await waitFor(() => expect(trigger()).toBe('选择模型'));
    fireEvent.click(document.querySelector('.model-dropdown__trigger')!);
    expect(document.querySelectorAll('.model-dropdown__item')).toHaveLength(0);
    expect(props.onModelChange).not.toHaveBeenCalled();
  });

  it('a row of the menu selects, reports and closes; the badges follow the model', async () => {
    const { props } = setup({ selectedModel: 'm1' });
    await waitFor(() => expect(trigger()).toBe('模型一'));
    fireEvent.click(document.querySelector('.model-dropdown__trigger')!);
    const rows = [...document.querySelectorAll('.model-dropdown__item')];
    expect(rows.map((r) => [r.classList.contains('model-dropdown__item--active'), [...r.querySelectorAll('.model-dropdown__badge')].map((b) => b.textContent)])).toEqual([
      [true, ['视觉']],
      [false, ['推理']],
    ]);
    fireEvent.click(rows[1]);
    expect(props.onModelChange).toHaveBeenCalledWith('m2');
    expect(document.querySelector('.model-dropdown__menu')).toBeNull();
    expect(trigger()).toBe('模型二');
  });
});

describe('sending', () => {
  it('Enter sends the trimmed text with the model; Shift+Enter does not', async () => {
    const { props, input, type, enter } = setup({ selectedModel: 'm2' });
    type('  你好  ');
    enter(true);
    expect(props.onSend).not.toHaveBeenCalled();
    enter();
    expect(props.onSend).toHaveBeenCalledWith('你好', 'm2');
    expect(input.value).toBe('');
  });

  it('while thinking the box is disabled and Enter does nothing', () => {
    const { props, input, type, enter } = setup({ isThinking: true });
    type('hi');
    enter();
    expect(props.onSend).not.toHaveBeenCalled();
    expect(input.disabled).toBe(true);
    expect((document.querySelector('.chat-input__send') as HTMLButtonElement).disabled).toBe(true);
  });

  it('a typed command goes to the shell with its arguments unchanged', () => {
    const { props, input, type, enter } = setup();
    type('/foo a  b');
    enter();
    expect(props.onSlashCommand).toHaveBeenCalledWith('foo', 'a  b');
    expect(props.onSend).not.toHaveBeenCalled();
    expect(input.value).toBe('');
    type('/new');
    enter();
    expect(props.onSlashCommand).toHaveBeenLastCalledWith('new', '');
  });

  it('without a command callback a slash text is an ordinary message', () => {
    const { props, type, enter } = setup({ onSlashCommand: undefined });
    type('/new');
    enter();
    expect(props.onSend).toHaveBeenCalledWith('/new', '');
  });
});

describe('slash menu', () => {
  it('lists matches, says when none match, and hands a chosen command to the shell', () => {
    const { props, input, type } = setup();
    type('/c');
    expect([...document.querySelectorAll('.slash-menu__label')].map((l) => l.textContent)).toEqual(['/canvas', '/code', '/clear']);
    type('/zz');
    expect(document.querySelector('.slash-menu__empty')?.textContent).toBe('未找到匹配的命令');
    type('/cl');
    fireEvent.click(document.querySelector('.slash-menu__item')!);
    expect(props.onSlashCommand).toHaveBeenCalledWith('clear', '');
    expect(input.value).toBe('');
    expect(document.querySelector('.slash-menu')).toBeNull();
  });

  it('a press outside closes it', () => {
    const { type } = setup();
    type('/');
    fireEvent.mouseDown(document.body);
    expect(document.querySelector('.slash-menu')).toBeNull();
  });
});

describe('attachments', () => {
  async function attach(...files: File[]) {
    const chooser = document.querySelector('input[type=file]') as HTMLInputElement;
    await act(async () => {
      fireEvent.change(chooser, { target: { files } });
    });
    await waitFor(() => expect(document.querySelectorAll('.chat-attachment')).toHaveLength(files.length));
  }

  it('images travel as marks, other files are dropped, and the local URLs live while shown', async () => {
    // Like the page shell: a sent message is shown in the same update.
    let showMessages: (m: ChatMessage[]) => void = () => undefined;
    const onSend = vi.fn();
    function Shell() {
      const [messages, setMessages] = useState<ChatMessage[]>([]);
      showMessages = setMessages;
      const send = (content: string, model: string) => {
        onSend(content, model);
        setMessages((m) => [...m, { id: String(m.length), role: 'user', content, timestamp: 0 }]);
      };
      return <ChatPanel messages={messages} isThinking={false} onSend={send} onToggleSidebar={() => undefined} sidebarCollapsed={false} />;
    }
    render(<Shell />);
    const input = document.querySelector('.chat-input') as HTMLTextAreaElement;
    await waitFor(() => expect(trigger()).toBe('模型一'));
    await attach(new File(['a'], 'a.png', { type: 'image/png' }), new File(['t'], 'notes.txt'), new File(['b'], 'b.jpg', { type: 'image/jpeg' }));
    expect(document.querySelectorAll('.chat-attachment__preview')).toHaveLength(2);
    expect(document.querySelector('.chat-attachment__file')?.textContent).toBe('notes.txt');

    fireEvent.change(input, { target: { value: '看图' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    const [a, notes, b] = created;
    expect(onSend).toHaveBeenCalledWith(`看图\n![a.png](${a})\n![b.jpg](${b})`, 'm1');
    expect(document.querySelectorAll('.chat-attachment')).toHaveLength(0);
    // The message's images stay; the dropped file's URL goes.
    expect(revoked).toEqual([notes]);
    expect([...document.querySelectorAll('.chat-msg--user img')].map((i) => i.getAttribute('src'))).toEqual([a, b]);

    // Another conversation on screen: the images are no longer shown anywhere.
    act(() => showMessages([]));
    expect(revoked).toEqual([notes, a, b]);
  });

  it('pasted images and dropped files are attached; a pasted image is not pasted as text', async () => {
    const { input, view } = setup();
    const pasted = fireEvent.paste(input, {
      clipboardData: { items: [{ type: 'image/png', getAsFile: () => new File(['p'], 'pasted.png', { type: 'image/png' }) }] },
    });
    expect(pasted).toBe(false);
    await waitFor(() => expect(document.querySelectorAll('.chat-attachment')).toHaveLength(1));
    expect(fireEvent.paste(input, { clipboardData: { items: [{ type: 'text/plain', getAsFile: () => null }] } })).toBe(true);

    const area = view.container.querySelector('.chat-main')!;
    fireEvent.dragOver(area);
    expect(screen.getByText('释放以上传文件')).toBeTruthy();
    await act(async () => {
      fireEvent.drop(area, { dataTransfer: { files: [new File(['d'], 'dropped.txt')] } });
    });
    expect(screen.queryByText('释放以上传文件')).toBeNull();
    await waitFor(() => expect(document.querySelector('.chat-attachment__file')?.textContent).toBe('dropped.txt'));
  });

  it('removing an attachment releases its URL; a command keeps the attachments', async () => {
    const { view, type, enter } = setup();
    await attach(new File(['a'], 'a.png', { type: 'image/png' }), new File(['b'], 'b.png', { type: 'image/png' }));
    fireEvent.click(document.querySelectorAll('.chat-attachment__remove')[0]);
    expect(revoked).toEqual([created[0]]);
    type('/code');
    enter();
    expect(document.querySelectorAll('.chat-attachment')).toHaveLength(1);
    view.unmount();
    expect(revoked).toEqual(created);
  });
});

describe('welcome, voice and header', () => {
  it('the cards fill the input or run their command', () => {
    const { props, input } = setup();
    fireEvent.click(screen.getByText('写代码'));
    expect(input.value).toBe('帮我写一个 React 组件');
    fireEvent.click(screen.getByText('AI 绘画'));
    expect(props.onSlashCommand).toHaveBeenCalledWith('image', '');
  });

  it('without a speech recognizer the voice button alerts', () => {
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    setup();
    fireEvent.click(screen.getByTitle('语音输入'));
    expect(alert).toHaveBeenCalledWith('当前浏览器不支持语音输入');
  });

  it('a capture whose frame cannot be taken is still stopped, and the user is told', async () => {
    const alert = vi.fn();
    const stop = vi.fn();
    vi.stubGlobal('alert', alert);
    const getDisplayMedia = vi.fn(() => Promise.resolve({ getVideoTracks: () => [], getTracks: () => [{ stop }] }));
    vi.stubGlobal('navigator', { ...navigator, mediaDevices: { getDisplayMedia } });
    setup();
    fireEvent.click(screen.getByTitle('截图'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('截图功能需要屏幕共享权限'));
    expect(getDisplayMedia).toHaveBeenCalledWith({ video: { cursor: 'always' } });
    expect(stop).toHaveBeenCalledOnce();
  });

  it('a recognizer fills the input with every result so far, and its end stops recording', () => {
    let instance: { onresult: (e: unknown) => void; onend: () => void; lang: string; stop: () => void } | undefined;
    class FakeRecognizer {
      lang = '';
      continuous = true;
      interimResults = false;
      onresult: ((e: unknown) => void) | null = null;
      onend: (() => void) | null = null;
      onerror: (() => void) | null = null;
      constructor() {
        instance = this as never;
      }
      start() {}
      stop() {}
    }
    vi.stubGlobal('webkitSpeechRecognition', FakeRecognizer);
    const { input } = setup();
    const mic = screen.getByTitle('语音输入');
    fireEvent.click(mic);
    expect(instance?.lang).toBe('zh-CN');
    expect(mic.classList.contains('chat-input__tool-btn--active')).toBe(true);
    act(() => instance!.onresult({ results: [[{ transcript: '你好' }], [{ transcript: '世界' }]] }));
    expect(input.value).toBe('你好世界');
    act(() => instance!.onend());
    expect(mic.classList.contains('chat-input__tool-btn--active')).toBe(false);
  });

  it('the toggle shows only while collapsed; the plus button only expands', () => {
    const { props, view } = setup();
    expect(screen.queryByTitle('展开侧边栏')).toBeNull();
    fireEvent.click(screen.getByTitle('新建对话'));
    expect(props.onToggleSidebar).not.toHaveBeenCalled();
    view.rerender(<ChatPanel {...props} sidebarCollapsed />);
    fireEvent.click(screen.getByTitle('展开侧边栏'));
    fireEvent.click(screen.getByTitle('新建对话'));
    expect(props.onToggleSidebar).toHaveBeenCalledTimes(2);
  });
});

describe('message list', () => {
  const user: ChatMessage = { id: 'u', role: 'user', content: 'q', timestamp: 0 };
  it.each([
    { name: 'an empty reply while thinking shows the dots', content: '', thinking: true, dots: 1, cursor: 0 },
    { name: 'a streaming reply shows the cursor', content: '部分', thinking: true, dots: 0, cursor: 1 },
    { name: 'a finished reply shows neither', content: '完整', thinking: false, dots: 0, cursor: 0 },
  ])('$name', ({ content, thinking, dots, cursor }) => {
    setup({ messages: [user, { id: 'a', role: 'assistant', content, timestamp: 0 }], isThinking: thinking });
    expect(document.querySelectorAll('.chat-typing')).toHaveLength(dots);
    expect(document.querySelectorAll('.chat-cursor')).toHaveLength(cursor);
  });
});
