// Carries out a Work run's effects: the run request, the progress socket and the reconnect timer.
// Every outside callback feeds one event to the run's steps and does what the step names.
import { closeQuietly } from '@pelkin/api';
import { useEffect, useRef } from 'react';
import { REQUEST_FAILED, textOf } from '../../lib/failure-text';
import { useNewestRequest } from '../../lib/newest-request';
import { isAbort } from '../../lib/service-fetch';
import { useLatest } from '../../lib/use-latest';
import { useLiveState } from '../../lib/use-live-state';
import { IDLE_RUN, runStep, type Run, type RunEffect, type RunEvent, type RunRequest } from './run-state';
import { progressSocketUrl, requestRun } from './service';

export interface WorkRun {
  run: Run;
  start: (request: RunRequest) => void;
  reset: () => void;
}

export function useWorkRun(onResult: ((result: string) => void) | undefined): WorkRun {
  const [run, live, setRun] = useLiveState<Run>(IDLE_RUN);
  const socket = useRef<WebSocket | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const request = useNewestRequest();
  const report = useLatest(onResult);

  // Ends what the run has under way: its request, whose late answer is then dropped, its socket
  // (handlers first, so the closing socket starts no reconnect) and a waiting retry.
  const close = () => {
    request.abort();
    if (socket.current) closeQuietly(socket.current);
    socket.current = null;
    clearTimeout(timer.current);
    timer.current = undefined;
  };

  const send = (event: RunEvent) => {
    const { run: next, effect } = runStep(live.current, event);
    setRun(next);
    if (effect) carryOut(effect);
  };

  const closed = () => {
    socket.current = null;
    send({ type: 'closed' });
  };

  const openSocket = (taskId: string) => {
    let opened: WebSocket;
    try {
      opened = new WebSocket(progressSocketUrl(taskId));
    } catch {
      closed();
      return;
    }
    socket.current = opened;
    opened.onopen = () => send({ type: 'opened' });
    opened.onmessage = (message) => send({ type: 'frame', data: message.data });
    opened.onclose = closed;
  };

  const ask = async ({ task, model, context }: RunRequest) => {
    const signal = request.next();
    try {
      const started = await requestRun(task, model, context, signal);
      if (signal.aborted) return;
      send(started.ok ? { type: 'accepted', taskId: started.taskId } : { type: 'refused', error: started.error });
    } catch (error) {
      if (signal.aborted || isAbort(error)) return;
      send({ type: 'refused', error: textOf(error, REQUEST_FAILED) });
    }
  };

  const carryOut = (effect: RunEffect) => {
    switch (effect.type) {
      case 'request':
        void ask(effect.request);
        return;
      case 'open':
        openSocket(effect.taskId);
        return;
      case 'retry':
        timer.current = setTimeout(() => {
          timer.current = undefined;
          send({ type: 'waited' });
        }, effect.delay);
        return;
      case 'close':
        close();
        if (effect.result !== undefined) report.current?.(effect.result);
    }
  };

  // Unmount only: everything it touches is a ref or made once.
  useEffect(() => close, []);

  return { run, start: (next) => send({ type: 'start', request: next }), reset: () => send({ type: 'reset' }) };
}
