import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { requestReply, buildHistory } from './app/chat-reply';
import { bridgeIslandToNotifications } from './app/island-bridge';
import {
  applyReply,
  loadConversations,
  loadMessages,
  newConversationId,
  newMessageId,
  removeMessages,
  saveConversations,
  saveMessages,
  type FinishedReply,
} from './app/records';
import { slashAction } from './app/slash';
import FreeCanvas from './components/canvas/FreeCanvas';
import { ChatPanel } from './components/chat/ChatPanel';
import type { ChatMessage } from './components/chat/message';
import type { Conversation } from './components/conversations/conversation';
import { ConversationSidebar } from './components/conversations/ConversationSidebar';
import { DynamicIsland } from './components/dynamic-island/island';
import { DynamicIslandComponent } from './components/dynamic-island/DynamicIslandComponent';
import { EmptyPanel } from './components/empty-panel/EmptyPanel';
import { LoginScreen } from './components/login/LoginScreen';
import { asUserInfo, clearSignIn, readStoredSignIn, storeSignIn } from './components/login/session';
import type { UserInfo } from './components/login/user';
import { NavRail } from './components/nav/NavRail';
import type { ViewKey } from './components/nav/nav-items';
import { SplashScreen } from './components/splash/SplashScreen';
import { DigitalHumanPanel } from './components/studio/DigitalHumanPanel';
import SSHPanel from './components/ssh/SSHPanel';
import { DesktopTitlebar } from './components/titlebar/DesktopTitlebar';
import { UpdateNotification } from './components/update/UpdateNotification';
import { apiClient } from './lib/api-client';
import { getCurrentWindowLabel, isDesktop, isMobile, onLoginSuccess, transitionToMain } from './lib/desktop-env';

export const DEFAULT_MODEL = 'qwen3.6-flash';

// The conversation list together with the user it belongs to, so that a list is only ever
// written under its own user's key.
interface OwnedList {
  owner: string | null;
  list: Conversation[];
  // An empty list is written only when a deletion emptied it.
  writeEmpty: boolean;
}

const NO_LIST: OwnedList = { owner: null, list: [], writeEmpty: false };

// A reply on its way: the conversation it belongs to and that conversation's messages so far.
interface PendingReply {
  conversationId: string;
  messages: ChatMessage[];
}

function clip(text: string, length: number): string {
  return text.length > length ? `${text.slice(0, length)}…` : text;
}

const WITH_HEADER: Partial<Record<ViewKey, { title: string; subtitle: string }>> = {
  work: { title: 'Work 模式', subtitle: '主模型编排 · 子模型并行执行' },
  image: { title: 'AI 图片生成', subtitle: '文生图 · 图生图 · 风格迁移' },
};
const WRAPPER_MODIFIER: ReadonlySet<ViewKey> = new Set(['chat', 'canvas', 'code', 'ssh', 'digital-human']);

function Spinner() {
  return (
    <div className="app-loading">
      <div className="app-loading__spinner" />
    </div>
  );
}

export default function App() {
  // undefined until asked; null outside the shell.
  const [label, setLabel] = useState<string | null | undefined>(undefined);
  const [splash, setSplash] = useState(true);
  const [user, setUser] = useState<UserInfo | null>(null);
  const [checked, setChecked] = useState(false);
  const [view, setView] = useState<ViewKey>('chat');
  const [conversations, setConversations] = useState<OwnedList>(NO_LIST);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [thinking, setThinking] = useState(false);
  const [collapsed, setCollapsed] = useState(false);
  const [model, setModel] = useState(DEFAULT_MODEL);

  // Read by replies that finish after the user moved on.
  const userRef = useRef<UserInfo | null>(null);
  const listRef = useRef<OwnedList>(NO_LIST);
  listRef.current = conversations;
  const activeRef = useRef<string | null>(null);
  // The conversation whose messages are on screen; null for a new, unsaved one.
  const shownRef = useRef<string | null>(null);
  const pendingRef = useRef<PendingReply | null>(null);

  const show = useCallback((conversationId: string | null, next: ChatMessage[]) => {
    shownRef.current = conversationId;
    activeRef.current = conversationId;
    setActiveId(conversationId);
    setMessages(next);
  }, []);

  const adoptUser = useCallback(
    (next: UserInfo) => {
      const previous = userRef.current;
      userRef.current = next;
      setUser(next);
      const stored = loadConversations(next.id);
      if (previous?.id !== next.id) {
        show(null, []);
        setConversations({ owner: next.id, list: stored ?? [], writeEmpty: false });
      } else if (stored) {
        setConversations({ owner: next.id, list: stored, writeEmpty: false });
      }
    },
    [show],
  );

  useEffect(() => {
    const { owner, list, writeEmpty } = conversations;
    if (owner === null || owner !== user?.id) return;
    if (list.length > 0 || writeEmpty) saveConversations(owner, list);
  }, [conversations, user]);

  useEffect(() => {
    let current = true;
    void getCurrentWindowLabel().then((found) => {
      if (!current) return;
      if (found === 'main' || found === null) {
        const stored = readStoredSignIn();
        if (stored) adoptUser(stored);
      }
      setLabel(found);
      setChecked(true);
    });
    return () => {
      current = false;
    };
  }, [adoptUser]);

  useEffect(() => {
    apiClient.ws.connect();
    return () => apiClient.ws.disconnect();
  }, []);

  useEffect(() => {
    if (label !== 'main' || isMobile()) return undefined;
    return onLoginSuccess(({ token, user: sent }) => {
      const next = asUserInfo(sent);
      if (!next) return;
      storeSignIn(token, next);
      adoptUser(next);
    });
  }, [label, adoptUser]);

  useEffect(() => (isDesktop() ? bridgeIslandToNotifications() : undefined), [label]);

  const signOut = () => {
    clearSignIn();
    userRef.current = null;
    setUser(null);
    setConversations(NO_LIST);
    show(null, []);
  };

  const onLogin = (next: UserInfo, token: string) => {
    if (label === 'login') void transitionToMain({ token, user: next });
    else adoptUser(next);
  };

  const newConversation = () => {
    show(null, []);
    setView('chat');
  };

  const selectConversation = (id: string) => {
    if (!conversations.list.some((c) => c.id === id)) return;
    const pending = pendingRef.current;
    show(id, pending?.conversationId === id ? pending.messages : loadMessages(id));
    setView('chat');
  };

  const deleteConversation = (id: string) => {
    setConversations((prev) => ({ ...prev, list: prev.list.filter((c) => c.id !== id), writeEmpty: true }));
    removeMessages(id);
    if (activeRef.current === id) show(null, []);
  };

  const renameConversation = (id: string, title: string) => {
    setConversations((prev) => ({ ...prev, list: prev.list.map((c) => (c.id === id ? { ...c, title } : c)) }));
  };

  // Stores a finished reply into the conversation it was sent in, for the user who sent it.
  const storeReply = (owner: string, reply: FinishedReply) => {
    const owned = listRef.current;
    const base = owned.owner === owner ? owned.list : (loadConversations(owner) ?? []);
    const next = applyReply(base, reply);
    if (!next) return;
    saveMessages(reply.conversationId, reply.messages);
    if (owned.owner === owner) {
      listRef.current = { owner, list: next, writeEmpty: false };
      setConversations(listRef.current);
      if (reply.isNew && shownRef.current === reply.conversationId) {
        activeRef.current = reply.conversationId;
        setActiveId(reply.conversationId);
      }
    } else {
      saveConversations(owner, next);
    }
  };

  const sendMessage = (content: string, modelId?: string) => {
    const owner = userRef.current?.id;
    if (owner === undefined) return;
    const sent: ChatMessage[] = [...messages, { id: newMessageId(), role: 'user', content, timestamp: Date.now() }];
    const assistant: ChatMessage = { id: newMessageId(), role: 'assistant', content: '', timestamp: Date.now() };
    const isNew = activeRef.current === null;
    const conversationId = activeRef.current ?? newConversationId();
    shownRef.current = conversationId;
    const pending: PendingReply = { conversationId, messages: [...sent, assistant] };
    pendingRef.current = pending;
    setMessages(pending.messages);
    setThinking(true);
    DynamicIsland.show({ type: 'thinking', title: 'AI 思考中', body: content.slice(0, 40) });

    // Shows the reply's text only while its own conversation is on screen.
    const showText = (text: string) => {
      pending.messages = [...sent, { ...assistant, content: text }];
      if (shownRef.current !== conversationId) return;
      setMessages((prev) => prev.map((m) => (m.id === assistant.id ? { ...m, content: text } : m)));
    };

    const request = { message: content, model: modelId || model, history: buildHistory(sent) };
    void requestReply(request, window.location, showText).then(({ ok, text }) => {
      showText(text);
      if (pendingRef.current === pending) pendingRef.current = null;
      setThinking(false);
      DynamicIsland.show(
        ok
          ? { type: 'notification', title: '回复完成', body: clip(text, 50), duration: 3000 }
          : { type: 'notification', title: 'AI 服务不可用', body: '请检查后端服务是否已启动', duration: 5000 },
      );
      storeReply(owner, {
        conversationId,
        isNew,
        messages: [...sent, { ...assistant, content: text || '(空回复)' }],
        userContent: content,
        now: Date.now(),
      });
    });
  };

  const onSlashCommand = (command: string, args: string) => {
    const action = slashAction(command, args);
    if (action.kind === 'view') setView(action.view);
    else if (action.kind === 'new') newConversation();
    else if (action.kind === 'clear') setMessages([]);
    else if (action.kind === 'send') sendMessage(action.text);
  };

  const finishSplash = useCallback(() => setSplash(false), []);
  const desktop = isDesktop();
  const chrome = desktop && (
    <>
      <DesktopTitlebar />
      <UpdateNotification />
    </>
  );
  const splashLayer = splash && <SplashScreen onFinish={finishSplash} />;

  if (label === undefined) return null;

  if (label === 'login') {
    return (
      <div className="pelkin-desktop pelkin-login-window">
        {splash ? <SplashScreen onFinish={finishSplash} /> : <LoginScreen onLogin={onLogin} />}
      </div>
    );
  }

  if (!checked) {
    return (
      <div className={`app app--loading${desktop ? ' pelkin-desktop' : ''}`}>
        {chrome}
        {splashLayer}
        <Spinner />
      </div>
    );
  }

  if (!user) {
    if (label === 'main' && !isMobile()) {
      return (
        <div className="pelkin-desktop pelkin-main-loading">
          <DesktopTitlebar />
          <Spinner />
        </div>
      );
    }
    return (
      <div className={desktop ? 'pelkin-desktop' : undefined}>
        {chrome}
        <LoginScreen onLogin={onLogin} />
        {splashLayer}
      </div>
    );
  }

  const renderView = (key: ViewKey): ReactNode => {
    if (key === 'digital-human') return <DigitalHumanPanel />;
    if (key === 'ssh') return <SSHPanel />;
    if (key === 'canvas') return <FreeCanvas />;
    if (key !== 'chat') return <EmptyPanel />;
    return (
      <>
        <ConversationSidebar
          conversations={conversations.list}
          activeId={activeId}
          collapsed={collapsed}
          user={user}
          onSelect={selectConversation}
          onNew={newConversation}
          onDelete={deleteConversation}
          onRename={renameConversation}
          onToggle={() => setCollapsed((c) => !c)}
          onLogout={signOut}
        />
        <ChatPanel
          messages={messages}
          isThinking={thinking}
          onSend={sendMessage}
          onToggleSidebar={() => setCollapsed((c) => !c)}
          sidebarCollapsed={collapsed}
          selectedModel={model}
          onModelChange={setModel}
          onSlashCommand={onSlashCommand}
        />
      </>
    );
  };

  const header = WITH_HEADER[view];
  return (
    <div className={desktop ? 'pelkin-desktop' : undefined}>
      {desktop ? (
        <>
          {chrome}
          <DynamicIslandComponent />
        </>
      ) : (
        splashLayer
      )}
      <div className="pelkin-app">
        <NavRail active={view} onSelect={setView} />
        <main className="pelkin-main">
          <div
            key={view}
            className={`pelkin-view-wrapper${WRAPPER_MODIFIER.has(view) ? ` pelkin-view-wrapper--${view}` : ''}`}
          >
            {header && (
              <div className="pelkin-view-header">
                <h1 className="pelkin-view-header__title">{header.title}</h1>
                <p className="pelkin-view-header__subtitle">{header.subtitle}</p>
              </div>
            )}
            {renderView(view)}
          </div>
        </main>
      </div>
    </div>
  );
}
