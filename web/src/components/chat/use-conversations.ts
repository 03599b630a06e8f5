// The signed-in user's conversations, the messages on screen and the chat send: state that outlives
// the chat view, so the page shell holds it while views come and go.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLiveState } from '../../lib/use-live-state';
import type { Conversation } from './conversations/conversation';
import { DynamicIsland } from '../dynamic-island/island';
import type { UserInfo } from '../login/user';
import { buildHistory, requestReply } from './chat-reply';
import type { ChatMessage } from './message';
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
} from './records';
import { slashAction, type SlashView } from './slash';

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

export interface Conversations {
  conversations: Conversation[];
  activeId: string | null;
  messages: ChatMessage[];
  thinking: boolean;
  collapsed: boolean;
  model: string;
  setModel: (model: string) => void;
  toggleCollapsed: () => void;
  // A user became the signed-in user (stable identity).
  adoptUser: (user: UserInfo) => void;
  // The user signed out (stable identity).
  clearUser: () => void;
  newConversation: () => void;
  selectConversation: (id: string) => void;
  deleteConversation: (id: string) => void;
  renameConversation: (id: string, title: string) => void;
  sendMessage: (content: string, modelId?: string) => void;
  onSlashCommand: (command: string, args: string) => void;
}

// `showView` switches the page to a view: the chat view itself, or one a slash command names.
export function useConversations(showView: (view: 'chat' | SlashView) => void): Conversations {
  // Read at once by replies that finish after the user moved on.
  const [userId, userRef, setUserId] = useLiveState<string | null>(null);
  const [conversations, listRef, setConversations] = useLiveState<OwnedList>(NO_LIST);
  const [activeId, activeRef, setActiveId] = useLiveState<string | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [thinking, setThinking] = useState(false);
  const [collapsed, setCollapsed] = useState(false);
  const [model, setModel] = useState(DEFAULT_MODEL);

  // The conversation whose messages are on screen; null for a new, unsaved one.
  const shownRef = useRef<string | null>(null);
  const pendingRef = useRef<PendingReply | null>(null);

  const show = useCallback((conversationId: string | null, next: ChatMessage[]) => {
    shownRef.current = conversationId;
    setActiveId(conversationId);
    setMessages(next);
  }, [setActiveId]);

  const adoptUser = useCallback(
    (next: UserInfo) => {
      const previous = userRef.current;
      setUserId(next.id);
      const stored = loadConversations(next.id);
      if (previous !== next.id) {
        show(null, []);
        setConversations({ owner: next.id, list: stored ?? [], writeEmpty: false });
      } else if (stored) {
        setConversations({ owner: next.id, list: stored, writeEmpty: false });
      }
    },
    [show, userRef, setUserId, setConversations],
  );

  const clearUser = useCallback(() => {
    setUserId(null);
    setConversations(NO_LIST);
    show(null, []);
  }, [show, setUserId, setConversations]);

  useEffect(() => {
    const { owner, list, writeEmpty } = conversations;
    if (owner === null || owner !== userId) return;
    if (list.length > 0 || writeEmpty) saveConversations(owner, list);
  }, [conversations, userId]);

  const newConversation = () => {
    show(null, []);
    showView('chat');
  };

  const selectConversation = (id: string) => {
    if (!conversations.list.some((c) => c.id === id)) return;
    const pending = pendingRef.current;
    show(id, pending?.conversationId === id ? pending.messages : loadMessages(id));
    showView('chat');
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
      setConversations({ owner, list: next, writeEmpty: false });
      if (reply.isNew && shownRef.current === reply.conversationId) setActiveId(reply.conversationId);
    } else {
      saveConversations(owner, next);
    }
  };

  const sendMessage = (content: string, modelId?: string) => {
    const owner = userRef.current;
    if (owner === null) return;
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
    void requestReply(request, showText).then(({ ok, text }) => {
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
    if (action.kind === 'view') showView(action.view);
    else if (action.kind === 'new') newConversation();
    else if (action.kind === 'clear') setMessages([]);
    else if (action.kind === 'send') sendMessage(action.text);
  };

  return {
    conversations: conversations.list,
    activeId,
    messages,
    thinking,
    collapsed,
    model,
    setModel,
    toggleCollapsed: () => setCollapsed((c) => !c),
    adoptUser,
    clearUser,
    newConversation,
    selectConversation,
    deleteConversation,
    renameConversation,
    sendMessage,
    onSlashCommand,
  };
}
