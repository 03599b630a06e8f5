// Identifiers, titles and the stored form of conversations and their messages. Stored records
// are decoded as they are read: a field of another type takes its default, and a record that
// does not decode (no text id; a message without its role or text) is left out.
import { arrayOf, decodeJson, listOf, number, oneOf, optional, record, text, withDefault, type Decoder } from '../../lib/decode';
import { readItem, removeItem, writeItem } from '../../lib/storage';
import { randomPart } from '../../lib/uid';
import type { Conversation } from './conversations/conversation';
import type { ChatMessage } from './message';

export const conversationsKey = (userId: string) => `pelkin_conversations_${userId}`;
export const messagesKey = (conversationId: string) => `pelkin_messages_${conversationId}`;

export function newMessageId(now = Date.now(), random = Math.random()): string {
  return `msg-${now}-${randomPart(random)}`;
}

export function newConversationId(now = Date.now()): string {
  return `conv-${now}`;
}

const TITLE_LENGTH = 30;
const NO_TITLE = '新对话';

export function conversationTitle(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.role === 'user');
  if (!first) return NO_TITLE;
  return first.content.length > TITLE_LENGTH ? `${first.content.slice(0, TITLE_LENGTH)}...` : first.content;
}

const storedConversation: Decoder<Conversation> = record({
  id: text,
  title: withDefault(text, NO_TITLE),
  lastMessage: withDefault(text, ''),
  updatedAt: withDefault(number, 0),
  messageCount: withDefault(number, 0),
});

const storedMessage: Decoder<ChatMessage> = record({
  id: text,
  role: oneOf(['user', 'assistant', 'system'] as const),
  content: text,
  timestamp: withDefault(number, 0),
  images: withDefault(optional(arrayOf(text)), undefined),
});

// The user's stored list when it holds a conversation that decodes, else null.
export function loadConversations(userId: string): Conversation[] | null {
  const list = decodeJson(listOf(storedConversation), readItem(conversationsKey(userId)));
  return list && list.length > 0 ? list : null;
}

// Whether the list is stored.
export function saveConversations(userId: string, list: readonly Conversation[]): boolean {
  return writeItem(conversationsKey(userId), JSON.stringify(list));
}

export function loadMessages(conversationId: string): ChatMessage[] {
  return decodeJson(listOf(storedMessage), readItem(messagesKey(conversationId))) ?? [];
}

// Whether the messages are stored; when they are not, what was stored before stays.
export function saveMessages(conversationId: string, messages: readonly ChatMessage[]): boolean {
  return writeItem(messagesKey(conversationId), JSON.stringify(messages));
}

export function removeMessages(conversationId: string): void {
  removeItem(messagesKey(conversationId));
}

export interface FinishedReply {
  conversationId: string;
  // The conversation did not exist yet when the message was sent.
  isNew: boolean;
  messages: readonly ChatMessage[];
  userContent: string;
  now: number;
}

// The list after a reply is stored into its conversation, or null when that conversation was
// deleted while the reply was on its way (the reply is then dropped, not resurrected).
export function applyReply(list: readonly Conversation[], reply: FinishedReply): Conversation[] | null {
  const { conversationId, messages, userContent, now } = reply;
  const existing = list.find((c) => c.id === conversationId);
  if (existing) {
    return list.map((c) =>
      c.id !== conversationId
        ? c
        : {
            ...c,
            title: c.messageCount === 0 ? conversationTitle(messages) : c.title,
            lastMessage: userContent,
            updatedAt: now,
            messageCount: messages.length,
          },
    );
  }
  if (!reply.isNew) return null;
  const created: Conversation = {
    id: conversationId,
    title: conversationTitle(messages),
    lastMessage: userContent,
    updatedAt: now,
    messageCount: messages.length,
  };
  return [created, ...list];
}

// Stores a reply for a user who is no longer signed in, into that user's stored list: the
// messages first, and the list only once they are kept. False when a write was refused.
export function storeReplyFor(owner: string, reply: FinishedReply): boolean {
  const list = applyReply(loadConversations(owner) ?? [], reply);
  if (!list) return true;
  return saveMessages(reply.conversationId, reply.messages) && saveConversations(owner, list);
}
