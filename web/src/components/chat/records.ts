// Identifiers, titles and the stored form of conversations and their messages.
import type { ChatMessage } from './message';
import type { Conversation } from './conversations/conversation';
import { readItem, removeItem, writeItem } from '../../lib/storage';
import { randomPart } from '../../lib/uid';

export const conversationsKey = (userId: string) => `pelkin_conversations_${userId}`;
export const messagesKey = (conversationId: string) => `pelkin_messages_${conversationId}`;

export function newMessageId(now = Date.now(), random = Math.random()): string {
  return `msg-${now}-${randomPart(random)}`;
}

export function newConversationId(now = Date.now()): string {
  return `conv-${now}`;
}

const TITLE_LENGTH = 30;

export function conversationTitle(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.role === 'user');
  if (!first) return '新对话';
  return first.content.length > TITLE_LENGTH ? `${first.content.slice(0, TITLE_LENGTH)}...` : first.content;
}

function readArray<T>(key: string): T[] | null {
  const text = readItem(key);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as T[]) : null;
  } catch {
    return null;
  }
}

// The user's stored list when it is a non-empty array, else null.
export function loadConversations(userId: string): Conversation[] | null {
  const list = readArray<Conversation>(conversationsKey(userId));
  return list && list.length > 0 ? list : null;
}

export function saveConversations(userId: string, list: readonly Conversation[]): void {
  writeItem(conversationsKey(userId), JSON.stringify(list));
}

export function loadMessages(conversationId: string): ChatMessage[] {
  return readArray<ChatMessage>(messagesKey(conversationId)) ?? [];
}

export function saveMessages(conversationId: string, messages: readonly ChatMessage[]): void {
  writeItem(messagesKey(conversationId), JSON.stringify(messages));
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
