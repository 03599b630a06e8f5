// The chat's state for the page shell, which holds it while views come and go. Every outside
// happening becomes one event of the chat's steps, and this edge carries out the effects they
// name: the reply sockets and their time limits, the plain requests, local storage, the status
// island and the page's view. A streamed chunk is drawn at most once a frame.
import { closeQuietly } from '@pelkin/api';
import { useEffect, useMemo, useState } from 'react';
import { useLatest } from '../../lib/use-latest';
import { DynamicIsland } from '../../lib/island';
import type { UserInfo } from '../../lib/user-info';
import { STREAM_TIME_LIMIT_MS } from './chat-reply';
import { chatStep, INITIAL_CHAT, shownChat, type ChatEffect, type ChatEvent, type ChatState, type Stamp } from './chat-state';
import type { Conversation } from './conversations/conversation';
import type { GrowingText } from './growing-text';
import type { ChatMessage } from './message';
import {
  loadConversations,
  loadMessages,
  newConversationId,
  newMessageId,
  removeMessages,
  saveConversations,
  saveMessages,
  storeReplyFor,
} from './records';
import { chatSocketUrl, requestPostedReply, type ReplyRequest } from './service';
import type { SlashView } from './slash';

export interface Conversations {
  conversations: Conversation[];
  activeId: string | null;
  messages: ChatMessage[];
  // The reply streaming into the last message while `thinking`.
  reply: GrowingText | null;
  // A reply is awaited in the conversation on screen.
  thinking: boolean;
  collapsed: boolean;
  model: string;
  // The last write to local storage was refused.
  saveFailed: boolean;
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
  dismissSaveFailure: () => void;
}

type Actions = Omit<Conversations, 'conversations' | 'activeId' | 'messages' | 'reply' | 'thinking' | 'collapsed' | 'model' | 'saveFailed'>;

interface Stream {
  socket: WebSocket | null;
  timer: ReturnType<typeof setTimeout>;
}

function stamp(): Stamp {
  const now = Date.now();
  return { now, conversationId: newConversationId(now), userMessageId: newMessageId(now), assistantMessageId: newMessageId(now) };
}

// The steps' driver: the state as of the last event, the open streams, and the one frame request
// that draws what arrived since the last drawing.
function createDriver(draw: (state: ChatState) => void, showView: { current: (view: 'chat' | SlashView) => void }) {
  let state = INITIAL_CHAT;
  const streams = new Map<string, Stream>();
  let frame: number | null = null;

  const drawNow = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
    draw(state);
  };

  const dispatch = (event: ChatEvent) => {
    const step = chatStep(state, event);
    state = step.state;
    // A chunk that keeps a reply streaming waits for the next frame; everything else shows at once.
    if (event.type === 'frame' && step.effects.length === 0) {
      frame ??= requestAnimationFrame(drawNow);
    } else {
      drawNow();
    }
    for (const effect of step.effects) carryOut(effect);
  };

  // The closing socket reports nothing: its stream is over.
  const closeStream = (id: string) => {
    const stream = streams.get(id);
    if (!stream) return;
    streams.delete(id);
    clearTimeout(stream.timer);
    if (stream.socket) closeQuietly(stream.socket);
  };

  const openStream = (id: string, request: ReplyRequest) => {
    closeStream(id);
    // The limit runs from the socket's creation, and is in place before a failed creation reports.
    const stream: Stream = { socket: null, timer: setTimeout(() => dispatch({ type: 'timed-out', conversationId: id }), STREAM_TIME_LIMIT_MS) };
    streams.set(id, stream);
    let socket: WebSocket;
    try {
      socket = new WebSocket(chatSocketUrl());
    } catch {
      dispatch({ type: 'failed', conversationId: id });
      return;
    }
    stream.socket = socket;
    socket.onopen = () => socket.send(JSON.stringify(request));
    socket.onmessage = (message: MessageEvent) => dispatch({ type: 'frame', conversationId: id, data: message.data });
    socket.onerror = () => dispatch({ type: 'failed', conversationId: id });
    socket.onclose = () => dispatch({ type: 'closed', conversationId: id });
  };

  const post = (id: string, request: ReplyRequest) => {
    // A rejection (no reply within the request's time limit, say) fails like an unusable reply.
    void requestPostedReply(request)
      .catch(() => null)
      .then((text) => dispatch({ type: 'posted', conversationId: id, text }));
  };

  const carryOut = (effect: ChatEffect) => {
    switch (effect.type) {
      case 'show-view':
        showView.current(effect.view);
        return;
      case 'island':
        DynamicIsland.show(effect.data);
        return;
      case 'open-stream':
        openStream(effect.conversationId, effect.request);
        return;
      case 'close-stream':
        closeStream(effect.conversationId);
        return;
      case 'post':
        post(effect.conversationId, effect.request);
        return;
      case 'save-messages': {
        const reply = { ...effect.reply, now: Date.now() };
        dispatch({ type: 'messages-saved', owner: effect.owner, reply, ok: saveMessages(reply.conversationId, reply.messages) });
        return;
      }
      case 'save-list':
        if (!saveConversations(effect.owner, effect.list)) dispatch({ type: 'save-failed' });
        else if (effect.removed !== undefined) removeMessages(effect.removed);
        return;
      case 'save-for-user':
        if (!storeReplyFor(effect.owner, { ...effect.reply, now: Date.now() })) dispatch({ type: 'save-failed' });
    }
  };

  const actions: Actions = {
    setModel: (model) => dispatch({ type: 'model', model }),
    toggleCollapsed: () => dispatch({ type: 'toggle' }),
    adoptUser: (user) => dispatch({ type: 'signed-in', user: user.id, stored: loadConversations(user.id) }),
    clearUser: () => dispatch({ type: 'signed-out' }),
    newConversation: () => dispatch({ type: 'new' }),
    selectConversation: (id) => dispatch({ type: 'select', id, stored: loadMessages(id) }),
    deleteConversation: (id) => dispatch({ type: 'delete', id }),
    renameConversation: (id, title) => dispatch({ type: 'rename', id, title }),
    sendMessage: (content, model) => dispatch({ type: 'send', content, model, stamp: stamp() }),
    onSlashCommand: (command, args) => dispatch({ type: 'slash', command, args, stamp: stamp() }),
    dismissSaveFailure: () => dispatch({ type: 'dismiss-save-failure' }),
  };

  // Ends the sockets, their limits and the frame request; the driver stays usable, as a
  // strict-mode remount goes on with it.
  const release = () => {
    for (const id of [...streams.keys()]) closeStream(id);
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
  };

  return { actions, release };
}

// `showView` switches the page to a view: the chat view itself, or one a slash command names.
export function useConversations(showView: (view: 'chat' | SlashView) => void): Conversations {
  const [state, setState] = useState<ChatState>(INITIAL_CHAT);
  const view = useLatest(showView);
  const [driver] = useState(() => createDriver(setState, view));
  useEffect(() => driver.release, [driver]);

  const shown = useMemo(() => shownChat(state), [state]);
  return {
    conversations: state.list,
    activeId: shown.activeId,
    messages: shown.messages,
    reply: shown.reply,
    thinking: shown.thinking,
    collapsed: state.collapsed,
    model: state.model,
    saveFailed: state.saveFailed,
    ...driver.actions,
  };
}
