import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fallbackText, STREAM_TIME_LIMIT_MS } from './chat-reply';
import { wholeText } from './growing-text';
import { useConversations } from './use-conversations';

const posted = vi.hoisted(() => ({ reply: (): Promise<string | null> => Promise.resolve(null) }));
vi.mock('./service', async (original) => ({
  ...(await original<typeof import('./service')>()),
  requestPostedReply: () => posted.reply(),
}));

// The page's reply socket, driven by the test.
class FakeSocket {
  static made: FakeSocket[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  sent: string[] = [];
  closed = false;
  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  send(data: string) {
    this.sent.push(data);
  }
  close() {
    this.closed = true;
  }
  frame(value: object) {
    this.onmessage?.({ data: JSON.stringify(value) });
  }
}

let frames: FrameRequestCallback[];
beforeEach(() => {
  FakeSocket.made = [];
  frames = [];
  vi.stubGlobal('WebSocket', FakeSocket);
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  localStorage.clear();
});

function signedInChat() {
  const views: string[] = [];
  const hook = renderHook(() => useConversations((view) => views.push(view)));
  act(() => hook.result.current.adoptUser({ id: 'u', email: '', name: 'U', avatar: null, role: 'user', plan: 'free' }));
  return { hook, views, chat: () => hook.result.current };
}

describe('the chat hook carries out the steps', () => {
  it('a plain request that rejects (its time limit passed) ends the waiting with the fixed text', async () => {
    posted.reply = () => Promise.reject(new Error('time limit'));
    const { chat } = signedInChat();
    act(() => chat().sendMessage('hi'));
    expect(chat().thinking).toBe(true);
    const [socket] = FakeSocket.made;
    socket.onopen?.();
    expect(JSON.parse(socket.sent[0])).toMatchObject({ message: 'hi', history: [{ role: 'user', content: 'hi' }] });
    await act(async () => socket.onerror?.());
    expect(socket.closed).toBe(true);
    expect(chat().thinking).toBe(false);
    expect(chat().messages.map((m) => m.content)).toEqual(['hi', fallbackText('hi')]);
    expect(chat().conversations).toHaveLength(1);
  });

  it('chunks show at the next frame, the end at once', () => {
    const { chat } = signedInChat();
    act(() => chat().sendMessage('hi'));
    const [socket] = FakeSocket.made;
    act(() => {
      socket.frame({ type: 'chunk', content: 'a' });
      socket.frame({ type: 'chunk', content: 'b' });
    });
    expect([chat().reply, frames.length]).toEqual([null, 1]);
    act(() => frames[0](0));
    expect(wholeText(chat().reply)).toBe('ab');
    act(() => socket.frame({ type: 'done' }));
    expect([chat().thinking, chat().messages.map((m) => m.content)]).toEqual([false, ['hi', 'ab']]);
  });

  it('the time limit abandons a stream and its socket', async () => {
    vi.useFakeTimers();
    posted.reply = () => Promise.resolve('posted');
    const { chat } = signedInChat();
    act(() => chat().sendMessage('hi'));
    const [socket] = FakeSocket.made;
    await act(async () => vi.advanceTimersByTime(STREAM_TIME_LIMIT_MS));
    expect(socket.closed).toBe(true);
    expect(chat().messages.map((m) => m.content)).toEqual(['hi', 'posted']);
  });

  it('unmounting ends the open sockets and their time limits', () => {
    vi.useFakeTimers();
    const { hook, chat } = signedInChat();
    act(() => chat().sendMessage('hi'));
    hook.unmount();
    expect(FakeSocket.made[0].closed).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});
