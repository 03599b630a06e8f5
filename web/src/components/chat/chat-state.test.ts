import { describe, expect, it } from 'vitest';
import { fallbackText } from './chat-reply';
import {
  chatStep,
  INITIAL_CHAT,
  SAVE_FAILED_TITLE,
  shownChat,
  type ChatEffect,
  type ChatEvent,
  type ChatState,
  type ChatStep,
  type Stamp,
} from './chat-state';
import type { Conversation } from './conversations/conversation';
import { wholeText } from './growing-text';
import type { ChatMessage } from './message';

const conv = (id: string, messageCount = 2): Conversation => ({ id, title: id, lastMessage: 'x', updatedAt: 1, messageCount });
const msg = (id: string, role: ChatMessage['role'], content: string): ChatMessage => ({ id, role, content, timestamp: 0 });
const stamp = (n: number): Stamp => ({ now: n, conversationId: `conv-${n}`, userMessageId: `u${n}`, assistantMessageId: `a${n}` });
const send = (content: string, n = 5, model?: string): ChatEvent => ({ type: 'send', content, model, stamp: stamp(n) });
const frame = (id: string, value: unknown): ChatEvent => ({ type: 'frame', conversationId: id, data: JSON.stringify(value) });
const chunk = (id: string, content: string) => frame(id, { type: 'chunk', content });

function run(state: ChatState, ...events: ChatEvent[]): ChatStep {
  let step: ChatStep = { state, effects: [] };
  for (const event of events) step = chatStep(step.state, event);
  return step;
}

// The states a step can meet. A: a listed conversation with two messages, on screen.
const TALK_A = [msg('m1', 'user', 'a?'), msg('m2', 'assistant', 'a!')];
const SIGNED_IN: ChatState = { ...INITIAL_CHAT, user: 'u', list: [conv('conv-a'), conv('conv-b')] };
const SHOWING_A: ChatState = { ...SIGNED_IN, shown: 'conv-a', messages: TALK_A };
const STATES = {
  signedIn: SIGNED_IN,
  showingA: SHOWING_A,
  streamingA: run(SHOWING_A, send('hi')).state,
  streamedA: run(SHOWING_A, send('hi'), chunk('conv-a', 'Hel'), chunk('conv-a', 'lo')).state,
  postingA: run(SHOWING_A, send('hi'), chunk('conv-a', 'part'), { type: 'timed-out', conversationId: 'conv-a' }).state,
  // A's reply on its way while B is on screen.
  streamingAShowingB: run(SHOWING_A, send('hi'), chunk('conv-a', 'Hel'), { type: 'select', id: 'conv-b', stored: [msg('b1', 'user', 'b?')] }).state,
  streamingNew: run(SIGNED_IN, send('first', 7)).state,
  signedOutWhileStreaming: run(SHOWING_A, send('hi'), chunk('conv-a', 'Hel'), { type: 'signed-out' }).state,
  signedOutWhilePosting: run(SHOWING_A, send('hi'), { type: 'failed', conversationId: 'conv-a' }, { type: 'signed-out' }).state,
  // Another user signed in, on a conversation of their own with the same id.
  otherUserWhileStreaming: run(SHOWING_A, send('hi'), chunk('conv-a', 'Hel'), { type: 'signed-out' },
    { type: 'signed-in', user: 'v', stored: [conv('conv-a')] }, { type: 'select', id: 'conv-a', stored: [msg('v1', 'user', 'v?')] }).state,
} satisfies Record<string, ChatState>;

// What a step leaves on screen and what it asks for, in short.
function summary({ state, effects }: ChatStep) {
  const shown = shownChat(state);
  return {
    shown: state.shown,
    active: shown.activeId,
    texts: shown.messages.map((m) => m.content),
    thinking: shown.thinking,
    reply: shown.reply && wholeText(shown.reply),
    pending: Object.fromEntries(Object.entries(state.pending).map(([id, p]) => [id, p.phase])),
    list: state.list.map((c) => `${c.id}:${c.messageCount}`),
    saveFailed: state.saveFailed,
    effects: effects.map(brief),
  };
}

function brief(effect: ChatEffect): string {
  switch (effect.type) {
    case 'show-view':
      return `view ${effect.view}`;
    case 'island':
      return `island ${effect.data.title}`;
    case 'open-stream':
    case 'close-stream':
    case 'post':
      return `${effect.type} ${effect.conversationId}`;
    case 'save-messages':
    case 'save-for-user':
      return `${effect.type} ${effect.owner} ${effect.reply.conversationId} ${effect.reply.messages.map((m) => m.content).join('|')}`;
    case 'save-list':
      return `save-list ${effect.list.map((c) => c.id).join(',')}${effect.removed ? ` -${effect.removed}` : ''}`;
  }
}

type Summary = ReturnType<typeof summary>;
const at = (from: keyof typeof STATES) => summary({ state: STATES[from], effects: [] });

describe('sending and the reply', () => {
  it.each<[string, keyof typeof STATES, ChatEvent, Partial<Summary>]>([
    ['a send shows the message, awaits the reply and opens its socket', 'showingA', send('hi'),
      { texts: ['a?', 'a!', 'hi', ''], thinking: true, pending: { 'conv-a': 'stream' }, effects: ['island AI 思考中', 'open-stream conv-a'] }],
    ['a send with no conversation shown starts one under the new id', 'signedIn', send('first', 7),
      { shown: 'conv-7', active: null, texts: ['first', ''], thinking: true, pending: { 'conv-7': 'stream' }, effects: ['island AI 思考中', 'open-stream conv-7'] }],
    ['a send while the reply is awaited does nothing', 'streamingA', send('again'), {}],
    ['a send in another conversation while one awaits its reply goes ahead', 'streamingAShowingB', send('b!', 9),
      { texts: ['b?', 'b!', ''], thinking: true, pending: { 'conv-a': 'stream', 'conv-b': 'stream' }, effects: ['island AI 思考中', 'open-stream conv-b'] }],
    ['chunks grow the reply', 'streamedA', chunk('conv-a', '!'), { reply: 'Hello!' }],
    ['an empty chunk adds nothing', 'streamedA', chunk('conv-a', ''), {}],
    ['a frame of an unknown type changes nothing', 'streamedA', frame('conv-a', { type: 'ping', content: 'x' }), {}],
    ['a frame that is no JSON changes nothing', 'streamedA', { type: 'frame', conversationId: 'conv-a', data: '{"type":"chunk",' }, {}],
    ['a frame whose content is no text adds nothing', 'streamedA', frame('conv-a', { type: 'chunk', content: { x: 1 } }), {}],
    ['done with content makes it the reply, announces and stores it', 'streamedA', frame('conv-a', { type: 'done', content: 'Whole' }),
      { texts: ['a?', 'a!', 'hi', 'Whole'], thinking: false, reply: null, pending: {},
        effects: ['close-stream conv-a', 'island 回复完成', 'save-messages u conv-a a?|a!|hi|Whole'] }],
    ['an empty done keeps the streamed text', 'streamedA', frame('conv-a', { type: 'done' }),
      { texts: ['a?', 'a!', 'hi', 'Hello'], thinking: false, reply: null, pending: {}, effects: ['close-stream conv-a', 'island 回复完成', 'save-messages u conv-a a?|a!|hi|Hello'] }],
    ['an empty reply is shown empty and stored as the empty-reply text', 'streamingA', frame('conv-a', { type: 'done' }),
      { texts: ['a?', 'a!', 'hi', ''], thinking: false, pending: {}, effects: ['close-stream conv-a', 'island 回复完成', 'save-messages u conv-a a?|a!|hi|(空回复)'] }],
    ['a close after some text keeps it', 'streamedA', { type: 'closed', conversationId: 'conv-a' },
      { texts: ['a?', 'a!', 'hi', 'Hello'], thinking: false, reply: null, pending: {}, effects: ['close-stream conv-a', 'island 回复完成', 'save-messages u conv-a a?|a!|hi|Hello'] }],
    ['a close before any text falls back to the plain request', 'streamingA', { type: 'closed', conversationId: 'conv-a' },
      { thinking: true, pending: { 'conv-a': 'post' }, effects: ['close-stream conv-a', 'post conv-a'] }],
    ['an error frame falls back, the streamed text still shown', 'streamedA', frame('conv-a', { type: 'error' }),
      { reply: 'Hello', thinking: true, pending: { 'conv-a': 'post' }, effects: ['close-stream conv-a', 'post conv-a'] }],
    ['a socket failure falls back', 'streamingA', { type: 'failed', conversationId: 'conv-a' },
      { pending: { 'conv-a': 'post' }, effects: ['close-stream conv-a', 'post conv-a'] }],
    ['the time limit abandons a stream however much has arrived', 'streamedA', { type: 'timed-out', conversationId: 'conv-a' },
      { reply: 'Hello', pending: { 'conv-a': 'post' }, effects: ['close-stream conv-a', 'post conv-a'] }],
    ['the socket is no longer heard once the plain request runs', 'postingA', { type: 'closed', conversationId: 'conv-a' }, {}],
    ['nor are frames', 'postingA', frame('conv-a', { type: 'done', content: 'late' }), {}],
    ['the plain reply replaces the streamed text', 'postingA', { type: 'posted', conversationId: 'conv-a', text: 'posted' },
      { texts: ['a?', 'a!', 'hi', 'posted'], thinking: false, reply: null, pending: {}, effects: ['island 回复完成', 'save-messages u conv-a a?|a!|hi|posted'] }],
    // The plain request that fails, is refused or runs out of its time limit: the waiting ends,
    // the composer is usable again, and the reply is the fixed text.
    ['a failed plain request ends in the fixed text', 'postingA', { type: 'posted', conversationId: 'conv-a', text: null },
      { texts: ['a?', 'a!', 'hi', fallbackText('hi')], thinking: false, reply: null, pending: {},
        effects: ['island AI 服务不可用', `save-messages u conv-a a?|a!|hi|${fallbackText('hi')}`] }],
    ['a plain reply without a plain request waiting is ignored', 'streamingA', { type: 'posted', conversationId: 'conv-a', text: 'x' }, {}],
    ['a reply for a conversation on screen no more is stored, not shown', 'streamingAShowingB', frame('conv-a', { type: 'done' }),
      { texts: ['b?'], thinking: false, pending: {}, effects: ['close-stream conv-a', 'island 回复完成', 'save-messages u conv-a a?|a!|hi|Hel'] }],
    // The user who signs in next, or the one at the page meanwhile, hears nothing of it.
    ['a reply of a user who signed out is stored for that user, unannounced', 'signedOutWhileStreaming', frame('conv-a', { type: 'done' }),
      { pending: {}, effects: ['close-stream conv-a', 'save-for-user u conv-a a?|a!|hi|Hel'] }],
    ['so is its failed plain request', 'signedOutWhilePosting', { type: 'posted', conversationId: 'conv-a', text: null },
      { pending: {}, effects: [`save-for-user u conv-a a?|a!|hi|${fallbackText('hi')}`] }],
    ['and the next user\'s screen keeps their own conversation', 'otherUserWhileStreaming', frame('conv-a', { type: 'done', content: 'for u' }),
      { pending: {}, effects: ['close-stream conv-a', 'save-for-user u conv-a a?|a!|hi|for u'] }],
  ])('%s', (_name, from, event, changes) => {
    expect(summary(chatStep(STATES[from], event))).toEqual({ ...at(from), effects: [], ...changes });
  });

  it('the request carries the message, the model and the history with the new message', () => {
    const opened = (event: ChatEvent) => chatStep(SHOWING_A, event).effects.find((e) => e.type === 'open-stream');
    const history = [
      { role: 'user', content: 'a?' },
      { role: 'assistant', content: 'a!' },
      { role: 'user', content: 'hi' },
    ];
    expect(opened(send('hi'))).toEqual({ type: 'open-stream', conversationId: 'conv-a', request: { message: 'hi', model: 'qwen3.6-flash', history } });
    expect(opened(send('hi', 5, 'm-2'))).toMatchObject({ request: { model: 'm-2' } });
  });

  it('announces with the texts of the island', () => {
    const long = '长'.repeat(60);
    const islands = (step: ChatStep) => step.effects.flatMap((e) => (e.type === 'island' ? [e.data] : []));
    expect(islands(run(SHOWING_A, send(long)))).toEqual([{ type: 'thinking', title: 'AI 思考中', body: long.slice(0, 40) }]);
    expect(islands(run(STATES.streamingA, frame('conv-a', { type: 'done', content: long })))).toEqual([
      { type: 'notification', title: '回复完成', body: `${long.slice(0, 50)}…`, duration: 3000 },
    ]);
    expect(islands(run(STATES.postingA, { type: 'posted', conversationId: 'conv-a', text: null }))).toEqual([
      { type: 'notification', title: 'AI 服务不可用', body: '请检查后端服务是否已启动', duration: 5000 },
    ]);
  });
});

describe('pending replies belong to their conversation', () => {
  it('only the conversation awaiting its reply shows it; the others can send', () => {
    const b = shownChat(STATES.streamingAShowingB);
    expect([b.thinking, b.reply, b.messages.map((m) => m.content)]).toEqual([false, null, ['b?']]);
    const a = shownChat(run(STATES.streamingAShowingB, { type: 'select', id: 'conv-a', stored: [] }).state);
    expect([a.thinking, a.reply && wholeText(a.reply), a.messages.map((m) => m.content)]).toEqual([true, 'Hel', ['a?', 'a!', 'hi', '']]);
    const fresh = shownChat(run(STATES.streamingAShowingB, { type: 'new' }).state);
    expect([fresh.thinking, fresh.messages]).toEqual([false, []]);
  });

  it('a reply of a user who signed out is not shown to the next one, even under the same id', () => {
    const shown = shownChat(STATES.otherUserWhileStreaming);
    expect([shown.thinking, shown.reply, shown.messages.map((m) => m.content)]).toEqual([false, null, ['v?']]);
  });

  it('two replies in two conversations end each on its own', () => {
    const both = run(STATES.streamingAShowingB, send('b!', 9), chunk('conv-b', 'for b'));
    const aDone = run(both.state, frame('conv-a', { type: 'done', content: 'for a' }));
    expect(summary(aDone)).toMatchObject({ shown: 'conv-b', thinking: true, reply: 'for b', pending: { 'conv-b': 'stream' } });
    expect(summary(run(aDone.state, { type: 'closed', conversationId: 'conv-b' }))).toMatchObject({ thinking: false, texts: ['b?', 'b!', 'for b'], pending: {} });
  });
});

describe('storing', () => {
  const finished = run(STATES.streamingNew, frame('conv-7', { type: 'done', content: 'answer' }));
  const save = finished.effects.find((e) => e.type === 'save-messages');
  if (save?.type !== 'save-messages') throw new Error('no save');
  const reply = { ...save.reply, now: 99 };

  it('lists a new conversation only once its messages are kept', () => {
    const kept = run(finished.state, { type: 'messages-saved', owner: 'u', reply, ok: true });
    expect(summary(kept)).toMatchObject({ active: 'conv-7', list: ['conv-7:2', 'conv-a:2', 'conv-b:2'], effects: ['save-list conv-7,conv-a,conv-b'] });
    expect(kept.state.list[0]).toEqual({ id: 'conv-7', title: 'first', lastMessage: 'first', updatedAt: 99, messageCount: 2 });
  });

  it('messages that were not kept are not claimed, the user is told, and a later send retries them', () => {
    const refused = run(finished.state, { type: 'messages-saved', owner: 'u', reply, ok: false });
    expect(summary(refused)).toEqual({ ...summary(finished), active: null, saveFailed: true, effects: [`island ${SAVE_FAILED_TITLE}`] });
    // Still on screen, unlisted: the next reply stores the whole conversation under the same id.
    const again = run(refused.state, send('more', 8), frame('conv-7', { type: 'done', content: 'ok' }));
    expect(again.effects.map(brief)).toContain('save-messages u conv-7 first|answer|more|ok');
    expect(summary(run(again.state, { type: 'messages-saved', owner: 'u', reply: { ...reply, messages: [] }, ok: true })).saveFailed).toBe(false);
  });

  it('an existing conversation keeps its listed count when its messages were not kept', () => {
    const done = run(STATES.streamedA, { type: 'closed', conversationId: 'conv-a' });
    const refused = run(done.state, { type: 'messages-saved', owner: 'u', reply: { ...reply, conversationId: 'conv-a' }, ok: false });
    expect(summary(refused)).toMatchObject({ list: ['conv-a:2', 'conv-b:2'], texts: ['a?', 'a!', 'hi', 'Hello'], saveFailed: true });
  });

  it('a reply whose conversation was deleted meanwhile is dropped', () => {
    const deleted = run(STATES.streamingAShowingB, { type: 'delete', id: 'conv-a' });
    expect(deleted.effects.map(brief)).toEqual(['save-list conv-b -conv-a']);
    expect(run(deleted.state, { type: 'closed', conversationId: 'conv-a' }).effects.map(brief)).toEqual(['close-stream conv-a', 'island 回复完成']);
  });

  it('a refused list write tells the user; closing the banner ends it', () => {
    const told = run(SHOWING_A, { type: 'save-failed' });
    expect(summary(told)).toMatchObject({ saveFailed: true, effects: [`island ${SAVE_FAILED_TITLE}`] });
    expect(run(told.state, { type: 'dismiss-save-failure' }).state.saveFailed).toBe(false);
  });
});

describe('the list and the user', () => {
  const stored = [msg('s1', 'user', 'stored')];
  it.each<[string, keyof typeof STATES, ChatEvent, Partial<Summary>]>([
    ['select shows a listed conversation with its stored messages', 'signedIn', { type: 'select', id: 'conv-b', stored },
      { shown: 'conv-b', active: 'conv-b', texts: ['stored'], effects: ['view chat'] }],
    ['select of an unlisted id does nothing', 'signedIn', { type: 'select', id: 'conv-x', stored }, {}],
    ['new empties the screen and shows the chat', 'showingA', { type: 'new' }, { shown: null, active: null, texts: [], effects: ['view chat'] }],
    ['delete of the shown conversation empties the screen and stores the list before dropping its messages', 'showingA', { type: 'delete', id: 'conv-a' },
      { shown: null, active: null, texts: [], list: ['conv-b:2'], effects: ['save-list conv-b -conv-a'] }],
    ['deleting the last conversation stores the empty list', 'signedIn', { type: 'delete', id: 'conv-b' },
      { list: ['conv-a:2'], effects: ['save-list conv-a -conv-b'] }],
    ['rename stores the list', 'showingA', { type: 'rename', id: 'conv-b', title: 'new' }, { effects: ['save-list conv-a,conv-b'] }],
    ['another user starts afresh with their own list', 'showingA', { type: 'signed-in', user: 'v', stored: [conv('conv-v')] },
      { shown: null, active: null, texts: [], list: ['conv-v:2'] }],
    ['another user without a stored list has none', 'showingA', { type: 'signed-in', user: 'v', stored: null }, { shown: null, active: null, texts: [], list: [] }],
    ['the same user again keeps the screen and takes the stored list', 'showingA', { type: 'signed-in', user: 'u', stored: [conv('conv-a', 4)] },
      { list: ['conv-a:4'] }],
    ['sign-out forgets the user and the screen, and stores nothing', 'showingA', { type: 'signed-out' }, { shown: null, active: null, texts: [], list: [] }],
    ['/work shows that view', 'showingA', { type: 'slash', command: 'work', args: '', stamp: stamp(1) }, { effects: ['view work'] }],
    ['/new starts a new conversation', 'showingA', { type: 'slash', command: 'new', args: '', stamp: stamp(1) }, { shown: null, active: null, texts: [], effects: ['view chat'] }],
    ['/clear empties the screen only', 'showingA', { type: 'slash', command: 'clear', args: '', stamp: stamp(1) }, { texts: [] }],
    ['/model without words does nothing', 'showingA', { type: 'slash', command: 'model', args: '', stamp: stamp(1) }, {}],
    ['an unknown command sends its words', 'showingA', { type: 'slash', command: 'foo', args: 'two  words', stamp: stamp(1) },
      { texts: ['a?', 'a!', 'two  words', ''], thinking: true, pending: { 'conv-a': 'stream' }, effects: ['island AI 思考中', 'open-stream conv-a'] }],
  ])('%s', (_name, from, event, changes) => {
    expect(summary(chatStep(STATES[from], event))).toEqual({ ...at(from), ...changes });
  });

  it('a send without a signed-in user does nothing', () => {
    expect(chatStep(INITIAL_CHAT, send('hi'))).toEqual({ state: INITIAL_CHAT, effects: [] });
  });
});
