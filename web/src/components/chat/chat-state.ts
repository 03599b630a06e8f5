// The chat as pure steps: the signed-in user's conversation list, the conversation on screen and
// one pending reply per conversation. Each event gives the next state and names the effects the
// hook then carries out (the reply socket and its time limit, the plain request, local storage,
// the status island, the page's view).
import type { IslandData } from '../../lib/island';
import { buildHistory, fallbackText } from './chat-reply';
import type { Conversation } from './conversations/conversation';
import { grow, wholeText, type GrowingText } from './growing-text';
import type { ChatMessage } from './message';
import { applyReply, type FinishedReply } from './records';
import type { ReplyRequest } from './service';
import { slashAction, type SlashView } from './slash';
import { decodeReplyFrame } from './wire-records';

export const DEFAULT_MODEL = 'qwen3.6-flash';
// Stored in place of a reply that came back empty.
export const EMPTY_REPLY = '(空回复)';
export const SAVE_FAILED_TITLE = '保存失败';
export const SAVE_FAILED_TEXT = '本地存储空间不足或不可用，最近的对话没有保存。';

export interface PendingReply {
  // The user who sent it: the reply is stored for them even after they signed out.
  owner: string;
  // The conversation was not listed when the message was sent.
  isNew: boolean;
  // The messages up to the one sent, and the assistant message the reply fills.
  sent: ChatMessage[];
  assistant: ChatMessage;
  request: ReplyRequest;
  // The socket attempt, then the plain request.
  phase: 'stream' | 'post';
  // What the socket has streamed so far.
  text: GrowingText | null;
}

export interface ChatState {
  user: string | null;
  // The user's conversations as they are stored (or are being stored).
  list: Conversation[];
  // The conversation on screen: a listed one, or one not listed yet (its first reply is on its way,
  // or could not be stored); null for a new conversation.
  shown: string | null;
  // The messages on screen while the shown conversation awaits no reply.
  messages: ChatMessage[];
  pending: Readonly<Record<string, PendingReply>>;
  collapsed: boolean;
  model: string;
  // The last write to local storage was refused.
  saveFailed: boolean;
}

export const INITIAL_CHAT: ChatState = {
  user: null,
  list: [],
  shown: null,
  messages: [],
  pending: {},
  collapsed: false,
  model: DEFAULT_MODEL,
  saveFailed: false,
};

// What a send takes from outside the step: the time and new identifiers.
export interface Stamp {
  now: number;
  conversationId: string;
  userMessageId: string;
  assistantMessageId: string;
}

// A finished reply as the step hands it to storage; the hook stamps it with the time it is stored.
export type ReplyToStore = Omit<FinishedReply, 'now'>;

export type ChatEvent =
  | { type: 'signed-in'; user: string; stored: Conversation[] | null }
  | { type: 'signed-out' }
  | { type: 'new' }
  | { type: 'select'; id: string; stored: ChatMessage[] }
  | { type: 'delete'; id: string }
  | { type: 'rename'; id: string; title: string }
  | { type: 'toggle' }
  | { type: 'model'; model: string }
  | { type: 'send'; content: string; model?: string; stamp: Stamp }
  | { type: 'slash'; command: string; args: string; stamp: Stamp }
  // The reply socket of a conversation: a frame, its close, its failure (an error, or it could not
  // be opened), and the end of its time limit.
  | { type: 'frame'; conversationId: string; data: unknown }
  | { type: 'closed'; conversationId: string }
  | { type: 'failed'; conversationId: string }
  | { type: 'timed-out'; conversationId: string }
  // The plain request's reply text; null when it failed, was refused, was empty or ran out of time.
  | { type: 'posted'; conversationId: string; text: string | null }
  | { type: 'messages-saved'; owner: string; reply: FinishedReply; ok: boolean }
  | { type: 'save-failed' }
  | { type: 'dismiss-save-failure' };

export type ChatEffect =
  | { type: 'show-view'; view: 'chat' | SlashView }
  | { type: 'island'; data: IslandData }
  // Opens the reply socket and starts its time limit.
  | { type: 'open-stream'; conversationId: string; request: ReplyRequest }
  | { type: 'close-stream'; conversationId: string }
  | { type: 'post'; conversationId: string; request: ReplyRequest }
  // Writes the reply's messages and answers with `messages-saved`.
  | { type: 'save-messages'; owner: string; reply: ReplyToStore }
  // Writes the list; once it is kept, removes the stored messages of `removed`.
  | { type: 'save-list'; owner: string; list: Conversation[]; removed?: string }
  // A reply of a user who is no longer signed in, stored into that user's stored list.
  | { type: 'save-for-user'; owner: string; reply: ReplyToStore };

export interface ChatStep {
  state: ChatState;
  effects: ChatEffect[];
}

function clip(text: string, length: number): string {
  return text.length > length ? `${text.slice(0, length)}…` : text;
}

const THINKING = (content: string): IslandData => ({ type: 'thinking', title: 'AI 思考中', body: content.slice(0, 40) });
const REPLIED = (text: string): IslandData => ({ type: 'notification', title: '回复完成', body: clip(text, 50), duration: 3000 });
const UNAVAILABLE: IslandData = { type: 'notification', title: 'AI 服务不可用', body: '请检查后端服务是否已启动', duration: 5000 };
const NOT_SAVED: IslandData = { type: 'notification', title: SAVE_FAILED_TITLE, body: SAVE_FAILED_TEXT, duration: 5000 };

const listed = (state: ChatState, id: string | null): boolean => id !== null && state.list.some((c) => c.id === id);

function withPending(state: ChatState, id: string, reply: PendingReply | null): ChatState {
  const pending = { ...state.pending };
  if (reply) pending[id] = reply;
  else delete pending[id];
  return { ...state, pending };
}

const unchanged = (state: ChatState): ChatStep => ({ state, effects: [] });

// What the chat view shows of the state.
export interface ShownChat {
  // The listed conversation on screen.
  activeId: string | null;
  messages: ChatMessage[];
  // A reply is awaited in the conversation on screen; its last message is the one it fills.
  thinking: boolean;
  reply: GrowingText | null;
}

export function shownChat(state: ChatState): ShownChat {
  const activeId = listed(state, state.shown) ? state.shown : null;
  const pending = state.shown === null ? undefined : state.pending[state.shown];
  // Another user's reply is never shown, even in a conversation of the same id.
  if (!pending || pending.owner !== state.user) return { activeId, messages: state.messages, thinking: false, reply: null };
  return { activeId, messages: [...pending.sent, pending.assistant], thinking: true, reply: pending.text };
}

// The reply's text is final: it is shown, announced and stored into its conversation, for its user.
// The reply of a user who signed out is only stored for them: whoever uses the page now sees
// nothing of it, on screen or in the island.
function finish(state: ChatState, id: string, reply: PendingReply, text: string, ok: boolean): ChatStep {
  const toStore: ReplyToStore = {
    conversationId: id,
    isNew: reply.isNew,
    messages: [...reply.sent, { ...reply.assistant, content: text || EMPTY_REPLY }],
    userContent: reply.request.message,
  };
  if (reply.owner !== state.user) {
    return { state: withPending(state, id, null), effects: [{ type: 'save-for-user', owner: reply.owner, reply: toStore }] };
  }
  const shown = state.shown === id ? [...reply.sent, { ...reply.assistant, content: text }] : state.messages;
  const effects: ChatEffect[] = [{ type: 'island', data: ok ? REPLIED(text) : UNAVAILABLE }];
  // A conversation deleted while its reply was on its way stays deleted.
  if (reply.isNew || listed(state, id)) effects.push({ type: 'save-messages', owner: reply.owner, reply: toStore });
  return { state: { ...withPending(state, id, null), messages: shown }, effects };
}

// The socket attempt ended: with the reply's text, or with null for the plain request.
function streamEnded(state: ChatState, id: string, reply: PendingReply, text: string | null): ChatStep {
  const close: ChatEffect = { type: 'close-stream', conversationId: id };
  if (text !== null) {
    const finished = finish(state, id, reply, text, true);
    return { state: finished.state, effects: [close, ...finished.effects] };
  }
  return {
    state: withPending(state, id, { ...reply, phase: 'post' }),
    effects: [close, { type: 'post', conversationId: id, request: reply.request }],
  };
}

function onFrame(state: ChatState, id: string, reply: PendingReply, data: unknown): ChatStep {
  const frame = decodeReplyFrame(data);
  if (!frame) return unchanged(state);
  switch (frame.type) {
    case 'chunk':
      return frame.content ? unchanged(withPending(state, id, { ...reply, text: grow(reply.text, frame.content) })) : unchanged(state);
    case 'done':
      return streamEnded(state, id, reply, frame.content || wholeText(reply.text));
    case 'error':
      return streamEnded(state, id, reply, null);
    default:
      return unchanged(state);
  }
}

function send(state: ChatState, content: string, model: string | undefined, stamp: Stamp): ChatStep {
  const owner = state.user;
  const id = state.shown ?? stamp.conversationId;
  if (owner === null || state.pending[id]) return unchanged(state);
  const sent: ChatMessage[] = [...state.messages, { id: stamp.userMessageId, role: 'user', content, timestamp: stamp.now }];
  const request: ReplyRequest = { message: content, model: model || state.model, history: buildHistory(sent) };
  const reply: PendingReply = {
    owner,
    isNew: !listed(state, id),
    sent,
    assistant: { id: stamp.assistantMessageId, role: 'assistant', content: '', timestamp: stamp.now },
    request,
    phase: 'stream',
    text: null,
  };
  return {
    state: withPending({ ...state, shown: id, messages: sent }, id, reply),
    effects: [
      { type: 'island', data: THINKING(content) },
      { type: 'open-stream', conversationId: id, request },
    ],
  };
}

export function chatStep(state: ChatState, event: ChatEvent): ChatStep {
  switch (event.type) {
    case 'signed-in': {
      if (state.user !== event.user) {
        return unchanged({ ...state, user: event.user, list: event.stored ?? [], shown: null, messages: [], saveFailed: false });
      }
      return unchanged(event.stored ? { ...state, list: event.stored } : state);
    }
    case 'signed-out':
      return unchanged({ ...state, user: null, list: [], shown: null, messages: [], saveFailed: false });
    case 'new':
      return { state: { ...state, shown: null, messages: [] }, effects: [{ type: 'show-view', view: 'chat' }] };
    case 'select':
      if (!listed(state, event.id)) return unchanged(state);
      return { state: { ...state, shown: event.id, messages: event.stored }, effects: [{ type: 'show-view', view: 'chat' }] };
    case 'delete': {
      if (state.user === null || !listed(state, event.id)) return unchanged(state);
      const list = state.list.filter((c) => c.id !== event.id);
      const next = state.shown === event.id ? { ...state, list, shown: null, messages: [] } : { ...state, list };
      return { state: next, effects: [{ type: 'save-list', owner: state.user, list, removed: event.id }] };
    }
    case 'rename': {
      if (state.user === null || !listed(state, event.id)) return unchanged(state);
      const list = state.list.map((c) => (c.id === event.id ? { ...c, title: event.title } : c));
      return { state: { ...state, list }, effects: [{ type: 'save-list', owner: state.user, list }] };
    }
    case 'toggle':
      return unchanged({ ...state, collapsed: !state.collapsed });
    case 'model':
      return unchanged({ ...state, model: event.model });
    case 'send':
      return send(state, event.content, event.model, event.stamp);
    case 'slash': {
      const action = slashAction(event.command, event.args);
      switch (action.kind) {
        case 'view':
          return { state, effects: [{ type: 'show-view', view: action.view }] };
        case 'new':
          return chatStep(state, { type: 'new' });
        case 'clear':
          return state.shown !== null && state.pending[state.shown] ? unchanged(state) : unchanged({ ...state, messages: [] });
        case 'send':
          return send(state, action.text, undefined, event.stamp);
        case 'none':
          return unchanged(state);
      }
    }
    case 'frame':
    case 'closed':
    case 'failed':
    case 'timed-out': {
      const reply = state.pending[event.conversationId];
      // Only the first outcome of an attempt counts: after it the reply is no longer streaming.
      if (!reply || reply.phase !== 'stream') return unchanged(state);
      if (event.type === 'frame') return onFrame(state, event.conversationId, reply, event.data);
      // A close after some text keeps that text; before any, it fails like an error.
      const text = event.type === 'closed' && reply.text ? wholeText(reply.text) : null;
      return streamEnded(state, event.conversationId, reply, text);
    }
    case 'posted': {
      const reply = state.pending[event.conversationId];
      if (!reply || reply.phase !== 'post') return unchanged(state);
      if (event.text) return finish(state, event.conversationId, reply, event.text, true);
      return finish(state, event.conversationId, reply, fallbackText(reply.request.message), false);
    }
    case 'messages-saved': {
      if (!event.ok) return { state: { ...state, saveFailed: true }, effects: [{ type: 'island', data: NOT_SAVED }] };
      const next = { ...state, saveFailed: false };
      if (event.owner !== state.user) return unchanged(next);
      const list = applyReply(state.list, event.reply);
      if (!list) return unchanged(next);
      return { state: { ...next, list }, effects: [{ type: 'save-list', owner: event.owner, list }] };
    }
    case 'save-failed':
      return { state: { ...state, saveFailed: true }, effects: [{ type: 'island', data: NOT_SAVED }] };
    case 'dismiss-save-failure':
      return unchanged({ ...state, saveFailed: false });
  }
}
