// The view's per-host connection states. Every change is a pure step on an immutable map, so an
// answer that arrives late can be checked against the state it was started under.
import type { HostSystemInfo } from '../../lib/native-records';
import { netRate, UNKNOWN_RATE, type NetRate, type NetSample } from './net-rate';

export type ConnState = 'offline' | 'connecting' | 'online';

export interface HostState {
  connState: ConnState;
  sysInfo: HostSystemInfo | null;
  error: string | null;
  // The connection this state belongs to; 0 for none. Answers started under another are dropped.
  session: number;
  net: NetSample | null;
  rate: NetRate;
}

// Insertion order is the order in which a metric round visits the hosts.
export type HostStates = ReadonlyMap<string, HostState>;

export type MetricsOutcome = { ok: true; info: HostSystemInfo | null } | { ok: false; error: string };

// Shown when a poll answers only default values: the session is still held but its connection is gone.
export const LOST_CONNECTION_TEXT = '连接已断开，无法获取系统状态';

export const OFFLINE: HostState = { connState: 'offline', sysInfo: null, error: null, session: 0, net: null, rate: UNKNOWN_RATE };

export function stateOf(states: HostStates, id: string): HostState {
  return states.get(id) ?? OFFLINE;
}

function withState(states: HostStates, id: string, state: HostState): HostStates {
  const next = new Map(states);
  next.set(id, state);
  return next;
}

function isCurrent(states: HostStates, id: string, conn: ConnState, session: number): boolean {
  const state = states.get(id);
  return state !== undefined && state.connState === conn && state.session === session;
}

export function beginConnect(states: HostStates, id: string, session: number): HostStates {
  return withState(states, id, { ...OFFLINE, connState: 'connecting', session });
}

// error null: the connect succeeded. Unchanged when the host left the connecting state meanwhile.
export function finishConnect(states: HostStates, id: string, session: number, error: string | null): HostStates {
  if (!isCurrent(states, id, 'connecting', session)) return states;
  return withState(states, id, error === null ? { ...OFFLINE, connState: 'online', session } : { ...OFFLINE, error });
}

// Hosts whose sessions the native side still holds, except those the user already acted on.
export function adoptOnline(states: HostStates, ids: readonly string[], newSession: () => number): HostStates {
  const fresh = ids.filter((id) => !states.has(id));
  if (fresh.length === 0) return states;
  const next = new Map(states);
  for (const id of fresh) next.set(id, { ...OFFLINE, connState: 'online', session: newSession() });
  return next;
}

// After "断开": offline, unless the host has moved on to another connection since.
export function endSession(states: HostStates, id: string, session: number): HostStates {
  const state = states.get(id);
  if (!state || state.session !== session) return states;
  return withState(states, id, OFFLINE);
}

// A failure of an action on the host (a delete) shown on its card; its connection stays as it is.
export function reportError(states: HostStates, id: string, error: string): HostStates {
  return withState(states, id, { ...stateOf(states, id), error });
}

export function removeHost(states: HostStates, id: string): HostStates {
  if (!states.has(id)) return states;
  const next = new Map(states);
  next.delete(id);
  return next;
}

// A record of defaults (empty host name and system) is what a dead connection answers.
function usable(info: HostSystemInfo | null): info is HostSystemInfo {
  return info !== null && typeof info === 'object' && (info.hostname !== '' || info.os !== '');
}

// poll false: the fetch right after a connect, whose failure leaves the card online without metrics.
export function applyMetrics(
  states: HostStates,
  id: string,
  session: number,
  outcome: MetricsOutcome,
  at: number,
  poll: boolean,
): HostStates {
  if (!isCurrent(states, id, 'online', session)) return states;
  const info = outcome.ok ? outcome.info : null;
  if (!usable(info)) {
    if (!poll) return states;
    return withState(states, id, { ...OFFLINE, error: outcome.ok ? LOST_CONNECTION_TEXT : outcome.error });
  }
  const current = stateOf(states, id);
  const sample: NetSample = { rx: info.network_rx, tx: info.network_tx, at };
  return withState(states, id, { ...current, sysInfo: info, error: null, net: sample, rate: netRate(current.net, sample) });
}

export function onlineIds(states: HostStates): string[] {
  return [...states].filter(([, s]) => s.connState === 'online').map(([id]) => id);
}
