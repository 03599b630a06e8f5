// Connection states of the shown hosts and their metric polling.
import { useCallback, useEffect, useRef } from 'react';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { SshHost } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { useLiveState } from '../../lib/use-live-state';
import {
  adoptOnline,
  applyMetrics,
  beginConnect,
  endSession,
  finishConnect,
  onlineIds,
  removeHost,
  reportError,
  type HostStates,
  type MetricsOutcome,
} from './host-states';
import { hostSystemInfo } from './records';

export const POLL_INTERVAL_MS = 5000;

export interface HostMonitor {
  states: HostStates;
  connect(host: SshHost): Promise<void>;
  disconnect(id: string): Promise<void>;
  forget(id: string): void;
  // Shows a failed action's text on the host's card.
  report(id: string, error: string): void;
  // Marks hosts with open native sessions online and fetches their metrics.
  adopt(ids: readonly string[]): Promise<void>;
  refresh(): Promise<void>;
}

export function useHostMonitor(): HostMonitor {
  // The authority: answers are checked against it synchronously, React state mirrors it.
  const [states, current, setStates] = useLiveState<HostStates>(new Map());
  const inFlight = useRef(new Set<string>());
  const sessions = useRef(0);
  // Aborted when the view goes: answers that arrive after it change nothing and start nothing.
  const visit = useNewestRequest();
  const shown = useRef<AbortSignal | null>(null);
  useEffect(() => {
    shown.current = visit.next();
  }, [visit]);
  const gone = () => shown.current?.aborted ?? true;

  const update = useCallback((change: (s: HostStates) => HostStates): boolean => {
    if (gone()) return false;
    const next = change(current.current);
    if (next === current.current) return false;
    setStates(next);
    return true;
  }, [current, setStates]);

  // One request per host at a time: rounds overlap, and a slow host must not pile them up.
  const fetchMetrics = useCallback(
    async (id: string, poll: boolean) => {
      const state = current.current.get(id);
      if (gone() || state?.connState !== 'online' || inFlight.current.has(id)) return;
      inFlight.current.add(id);
      let outcome: MetricsOutcome;
      try {
        outcome = { ok: true, info: hostSystemInfo(await invoke('ssh_system_info', { hostId: id })) };
      } catch (error) {
        outcome = { ok: false, error: textOf(error) };
      } finally {
        inFlight.current.delete(id);
      }
      update((s) => applyMetrics(s, id, state.session, outcome, Date.now(), poll));
    },
    [update],
  );

  const refresh = useCallback(async () => {
    for (const id of onlineIds(current.current)) await fetchMetrics(id, true);
  }, [fetchMetrics]);

  // Restarted on every change, so a round comes 5 s after the latest one.
  useEffect(() => {
    const timer = setInterval(() => void refresh(), POLL_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [states, refresh]);

  const connect = useCallback(
    async (host: SshHost) => {
      const session = ++sessions.current;
      if (!update((s) => beginConnect(s, host.id, session))) return;
      let error: string | null = null;
      try {
        await invoke('ssh_connect', { host });
      } catch (e) {
        error = textOf(e);
      }
      if (update((s) => finishConnect(s, host.id, session, error))) {
        if (error === null) await fetchMetrics(host.id, false);
      } else if (!gone() && error === null) {
        // The host was deleted while connecting: its new session would have no card.
        invoke('ssh_disconnect', { hostId: host.id }).catch(() => undefined);
      }
    },
    [update, fetchMetrics],
  );

  const disconnect = useCallback(
    async (id: string) => {
      const session = current.current.get(id)?.session ?? 0;
      try {
        await invoke('ssh_disconnect', { hostId: id });
      } catch {
        // Offline all the same.
      }
      update((s) => endSession(s, id, session));
    },
    [update],
  );

  const forget = useCallback((id: string) => void update((s) => removeHost(s, id)), [update]);
  const report = useCallback((id: string, error: string) => void update((s) => reportError(s, id, error)), [update]);

  const adopt = useCallback(
    async (ids: readonly string[]) => {
      const before = current.current;
      if (!update((s) => adoptOnline(s, ids, () => ++sessions.current))) return;
      for (const id of ids) if (!before.has(id)) await fetchMetrics(id, true);
    },
    [update, fetchMetrics],
  );

  return { states, connect, disconnect, forget, report, adopt, refresh };
}
