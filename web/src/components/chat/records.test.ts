import { afterEach, describe, expect, it } from 'vitest';
import type { ChatMessage } from './message';
import { applyReply, conversationTitle, loadConversations, loadMessages, newConversationId, newMessageId } from './records';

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

describe('stored lists', () => {
  it.each([
    ['absent', null, null],
    ['corrupt', '{nope', null],
    ['not an array', '{"a":1}', null],
    ['empty', '[]', null],
    ['non-empty', '[{"id":"c"}]', [{ id: 'c' }]],
  ])('conversations %s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem('pelkin_conversations_u1', text);
    expect(loadConversations('u1')).toEqual(expected);
  });

  it('unreadable messages load as none', () => {
    localStorage.setItem('pelkin_messages_c', 'x');
    expect(loadMessages('c')).toEqual([]);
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
