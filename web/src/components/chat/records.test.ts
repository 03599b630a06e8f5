import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from './message';
import {
  applyReply,
  conversationTitle,
  loadConversations,
  loadMessages,
  newConversationId,
  newMessageId,
  saveConversations,
  saveMessages,
  storeReplyFor,
} from './records';

const msg = (role: ChatMessage['role'], content: string): ChatMessage => ({ id: 'm', role, content, timestamp: 0 });

afterEach(() => localStorage.clear());

describe('identifiers', () => {
  it.each([
    [1700000000000, 0.123456789, 'msg-1700000000000-4fzzzx'],
    [5, 0.5, 'msg-5-i'],
  ])('message id from %d and %d', (now, random, expected) => {
    expect(newMessageId(now, random)).toBe(expected);
  });

  it('conversation id is conv- and the time', () => {
    expect(newConversationId(1700000000000)).toBe('conv-1700000000000');
    expect(newMessageId()).toMatch(/^msg-\d+-[0-9a-z]{1,6}$/);
  });
});

describe('conversationTitle', () => {
  const thirty = '一二三四五六七八九十'.repeat(3);
  it.each([
    ['30 characters stay whole', [msg('user', thirty)], thirty],
    ['31 characters are cut to 30 and "..."', [msg('user', `${thirty}x`)], `${thirty}...`],
    ['the first user message counts', [msg('system', 's'), msg('assistant', 'a'), msg('user', 'hi'), msg('user', 'later')], 'hi'],
    ['no user message', [msg('assistant', 'a')], '新对话'],
  ])('%s', (_name, messages, expected) => {
    expect(conversationTitle(messages)).toBe(expected);
  });
});

describe('stored records are decoded as they are read', () => {
  const conv = { id: 'c', title: 't', lastMessage: 'l', updatedAt: 5, messageCount: 2 };
  it.each([
    ['absent', null, null],
    ['not JSON', '{nope', null],
    ['not a list', '{"a":1}', null],
    ['empty', '[]', null],
    ['nothing that decodes', '[{"title":"no id"},7,null]', null],
    ['whole', JSON.stringify([conv]), [conv]],
    ['fields of another type take their defaults', '[{"id":"c","title":{"x":1},"updatedAt":"soon","messageCount":null}]',
      [{ id: 'c', title: '新对话', lastMessage: '', updatedAt: 0, messageCount: 0 }]],
    ['records without a text id are dropped, the rest kept', JSON.stringify([{ id: 3, title: 'x' }, conv, 'x']), [conv]],
  ])('conversations: %s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem('pelkin_conversations_u1', text);
    expect(loadConversations('u1')).toEqual(expected);
  });

  const message = { id: 'm', role: 'user', content: 'hi', timestamp: 1 };
  it.each([
    ['not JSON', 'x', []],
    ['whole, images included', JSON.stringify([{ ...message, images: ['blob:a'] }]), [{ ...message, images: ['blob:a'] }]],
    ['a message of an unknown role, without text or id is dropped', JSON.stringify([{ ...message, role: 'robot' }, { ...message, content: 5 }, { role: 'user', content: 'x' }, message]), [message]],
    ['a timestamp or images of another type take their defaults', JSON.stringify([{ ...message, timestamp: 'x', images: 'a' }]), [{ ...message, timestamp: 0 }]],
  ])('messages: %s', (_name, text, expected) => {
    localStorage.setItem('pelkin_messages_c', text);
    expect(loadMessages('c')).toEqual(expected);
  });
});

describe('writes that storage refuses', () => {
  const reply = { conversationId: 'c2', isNew: true, messages: [msg('user', 'q'), msg('assistant', 'a')], userContent: 'q', now: 9 };
  const stored = [{ id: 'c1', title: 'old', lastMessage: 'x', updatedAt: 1, messageCount: 2 }];
  afterEach(() => vi.restoreAllMocks());

  it('are reported, and what was stored before stays', () => {
    localStorage.setItem('pelkin_messages_c1', '[]');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(saveMessages('c1', [msg('user', 'q')])).toBe(false);
    expect(saveConversations('u', [])).toBe(false);
    expect(localStorage.getItem('pelkin_messages_c1')).toBe('[]');
  });

  it('a reply stored for a user no longer signed in lists nothing whose messages were refused', () => {
    localStorage.setItem('pelkin_conversations_u', JSON.stringify(stored));
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation((key: string) => {
      if (key.startsWith('pelkin_messages_')) throw new DOMException('full', 'QuotaExceededError');
    });
    expect(storeReplyFor('u', reply)).toBe(false);
    vi.restoreAllMocks();
    expect(loadConversations('u')).toEqual(stored);
    expect(storeReplyFor('u', reply)).toBe(true);
    expect(loadConversations('u')?.map((c) => c.id)).toEqual(['c2', 'c1']);
    expect(loadMessages('c2').map((m) => m.content)).toEqual(['q', 'a']);
  });
});

describe('applyReply', () => {
  const final = [msg('user', 'question'), msg('assistant', 'answer')];
  const base = { messages: final, userContent: 'question', now: 99 };
  const listed = { id: 'c1', title: 'old', lastMessage: 'x', updatedAt: 1, messageCount: 4 };

  it('creates a new conversation first in the list', () => {
    expect(applyReply([listed], { ...base, conversationId: 'c2', isNew: true })).toEqual([
      { id: 'c2', title: 'question', lastMessage: 'question', updatedAt: 99, messageCount: 2 },
      listed,
    ]);
  });

  it.each([
    ['keeps the title of a used conversation', 4, 'old'],
    ['titles a conversation that had no messages', 0, 'question'],
  ])('updates in place: %s', (_name, messageCount, title) => {
    const other = { ...listed, id: 'c0' };
    expect(applyReply([other, { ...listed, messageCount }], { ...base, conversationId: 'c1', isNew: false })).toEqual([
      other,
      { id: 'c1', title, lastMessage: 'question', updatedAt: 99, messageCount: 2 },
    ]);
  });

  it('drops a reply whose conversation was deleted meanwhile', () => {
    expect(applyReply([], { ...base, conversationId: 'c1', isNew: false })).toBeNull();
  });
});
