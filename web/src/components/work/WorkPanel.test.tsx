import { act, fireEvent, render, renderHook, screen, type RenderHookResult } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { decoderText } from '../../lib/fetch-stub.test-support';
import { useWorkRun, type WorkRun } from './use-work-run';
import { WorkPanel } from './WorkPanel';

// A socket the test opens, feeds and closes by hand.
class FakeSocket {
  static all: FakeSocket[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  closed = false;
  constructor(readonly url: string) {
    FakeSocket.all.push(this);
  }
  close() {
    this.closed = true;
  }
  open = () => act(() => this.onopen?.());
  send = (frame: object) => act(() => this.onmessage?.({ data: JSON.stringify(frame) }));
  drop = () => act(() => this.onclose?.());
}

const reply = (status: number, body: string) => Promise.resolve(new Response(body, { status }));
const flush = () => act(async () => {});
const last = () => FakeSocket.all[FakeSocket.all.length - 1];

async function startRun(task = 'build a report') {
  fireEvent.change(screen.getByPlaceholderText(/输入一个复杂任务/), { target: { value: task } });
  fireEvent.click(screen.getByText('运行'));
  await flush();
}

beforeEach(() => {
  FakeSocket.all = [];
  vi.stubGlobal('WebSocket', FakeSocket);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('Work view', () => {
  it('reconnects after 1, 2, 4, 8 and 16 s, then fails; any frame restarts the count, an open does not', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', vi.fn(() => reply(200, '{"data":{"taskId":"t 1"}}')));
    render(<WorkPanel model="m" />);
    await startRun();
    expect(last().url).toMatch(/\/api\/work\/ws\?taskId=t%201$/);
    const reopensAfter = async (delay: number) => {
      const before = FakeSocket.all.length;
      await act(() => vi.advanceTimersByTimeAsync(delay - 1));
      expect(FakeSocket.all.length).toBe(before);
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(FakeSocket.all.length).toBe(before + 1);
    };
    // As a service that tells each new socket where the run stands, and drops it now and then.
    for (let round = 0; round < 3; round++) {
      last().open();
      last().send({ type: 'status', status: 'executing' });
      last().drop();
      expect(screen.getByText('重连中')).toBeTruthy();
      await reopensAfter(1000);
    }
    // Then sockets that open and drop at once: the count goes on from the last frame's drop.
    for (const delay of [2000, 4000, 8000, 16000]) {
      last().open();
      last().drop();
      await reopensAfter(delay);
    }
    last().drop();
    expect(screen.getByText('实时连接断开，已达到最大重试次数。')).toBeTruthy();
    expect(screen.getByText('已断开')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(60000));
    expect(FakeSocket.all.length).toBe(8);
  });

  it('a done frame ends the run once, with the rendered result', async () => {
    vi.stubGlobal('fetch', vi.fn(() => reply(200, '{"taskId":"t"}')));
    const onResult = vi.fn();
    render(<WorkPanel model="m" onResult={onResult} />);
    await startRun();
    last().open();
    last().send({ type: 'done', result: '## Done\ntext' });
    expect(screen.getByRole('heading', { level: 2, name: 'Done' })).toBeTruthy();
    expect(onResult).toHaveBeenCalledExactlyOnceWith('## Done\ntext');
    expect(last().closed).toBe(true);
    expect(screen.getByText('清空')).toBeTruthy();
  });

  it.each([
    ['a refused run with a message', 500, '{"message":"配额不足"}', '配额不足'],
    ['a reply that is not JSON', 502, '<html>bad gateway</html>', '请求失败 (502)'],
    ['a success that is not JSON', 200, 'ok', decoderText('ok')],
    ['a reply without task id', 200, '{"ok":true}', '未收到任务 ID'],
  ])('%s fails the run with its text', async (_name, status, body, text) => {
    vi.stubGlobal('fetch', vi.fn(() => reply(status, body)));
    render(<WorkPanel model="m" />);
    await startRun();
    expect(screen.getByText('任务执行失败')).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(FakeSocket.all).toHaveLength(0);
    expect((screen.getByPlaceholderText(/输入一个复杂任务/) as HTMLTextAreaElement).value).toBe('build a report');
  });

  it('leaving the view ends the socket and starts no reconnect', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', vi.fn(() => reply(200, '{"taskId":"t"}')));
    const view = render(<WorkPanel model="m" />);
    await startRun();
    const socket = last();
    view.unmount();
    expect(socket.closed).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(60000));
    expect(FakeSocket.all).toHaveLength(1);
  });

  it.each<[string, (hook: RenderHookResult<WorkRun, unknown>) => void]>([
    ['leaving the view', (hook) => hook.unmount()],
    ['a reset', (hook) => act(() => hook.result.current.reset())],
  ])('%s during the run request aborts it, and its answer changes nothing', async (_name, end) => {
    let signal: AbortSignal | undefined;
    vi.stubGlobal('fetch', vi.fn((_url: string, init: RequestInit) => ((signal = init.signal ?? undefined), reply(200, '{"taskId":"t"}'))));
    const hook = renderHook(() => useWorkRun(undefined));
    act(() => hook.result.current.start({ task: 'x', model: 'm', context: '' }));
    end(hook);
    await flush();
    expect(signal?.aborted).toBe(true);
    expect(FakeSocket.all).toHaveLength(0);
  });

  it('Ctrl+Enter runs a task and ignores a blank one', async () => {
    const fetch = vi.fn(() => reply(200, '{"taskId":"t"}'));
    vi.stubGlobal('fetch', fetch);
    render(<WorkPanel model="m" />);
    const field = screen.getByPlaceholderText(/输入一个复杂任务/);
    fireEvent.change(field, { target: { value: '   ' } });
    fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true });
    expect(fetch).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: 'go' } });
    fireEvent.keyDown(field, { key: 'Enter', metaKey: true });
    await flush();
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
