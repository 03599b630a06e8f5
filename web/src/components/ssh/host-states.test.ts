import { describe, expect, it } from 'vitest';
import { DEFAULT_INFO, sampleInfo } from './fixtures';
import {
  adoptOnline,
  applyMetrics,
  beginConnect,
  endSession,
  finishConnect,
  LOST_CONNECTION_TEXT,
  onlineIds,
  stateOf,
  type HostStates,
} from './host-states';
import { netRate } from './net-rate';

const online = (id: string, session: number, states: HostStates = new Map()) =>
  finishConnect(beginConnect(states, id, session), id, session, null);

describe('rate from two polls', () => {
  it.each([
    ['first poll', null, { rx: 100, tx: 100, at: 5000 }, { rx: null, tx: null }],
    ['5 s apart', { rx: 1000, tx: 0, at: 0 }, { rx: 1000 + 5 * 2048, tx: 5 * 100, at: 5000 }, { rx: 2048, tx: 100 }],
    ['no traffic', { rx: 7, tx: 7, at: 0 }, { rx: 7, tx: 7, at: 2500 }, { rx: 0, tx: 0 }],
    ['counter went back', { rx: 9000, tx: 10, at: 0 }, { rx: 10, tx: 20, at: 1000 }, { rx: null, tx: 10 }],
    ['no time passed', { rx: 0, tx: 0, at: 1000 }, { rx: 50, tx: 50, at: 1000 }, { rx: null, tx: null }],
  ])('%s', (_case, before, after, rate) => {
    expect(netRate(before, after)).toEqual(rate);
  });

  it('the card state carries the rate between its own polls only', () => {
    let states = online('a', 1);
    states = applyMetrics(states, 'a', 1, { ok: true, info: sampleInfo({ network_rx: 1000, network_tx: 1000 }) }, 0, true);
    expect(stateOf(states, 'a').rate).toEqual({ rx: null, tx: null });
    states = applyMetrics(states, 'a', 1, { ok: true, info: sampleInfo({ network_rx: 11240, network_tx: 1000 }) }, 5000, true);
    expect(stateOf(states, 'a').rate).toEqual({ rx: 2048, tx: 0 });
    // A new connection starts counting again.
    states = online('a', 2, states);
    states = applyMetrics(states, 'a', 2, { ok: true, info: sampleInfo({ network_rx: 99999 }) }, 6000, true);
    expect(stateOf(states, 'a').rate).toEqual({ rx: null, tx: null });
  });
});

describe('metric answers', () => {
  const failures = [
    ['an error', { ok: false as const, error: '未连接到该主机' }, '未连接到该主机'],
    ['a record of defaults', { ok: true as const, info: DEFAULT_INFO }, LOST_CONNECTION_TEXT],
    ['no record', { ok: true as const, info: null }, LOST_CONNECTION_TEXT],
  ] as const;

  it.each(failures)('a poll answering %s turns the host offline with its text', (_case, outcome, text) => {
    const states = applyMetrics(online('a', 1), 'a', 1, outcome, 0, true);
    expect(stateOf(states, 'a')).toMatchObject({ connState: 'offline', sysInfo: null, error: text });
  });

  it.each(failures)('right after connect, %s leaves the host online without metrics', (_case, outcome) => {
    const before = online('a', 1);
    expect(applyMetrics(before, 'a', 1, outcome, 0, false)).toBe(before);
  });

  it('an answer for a host that is offline or on another connection is dropped', () => {
    const disconnected = endSession(online('a', 1), 'a', 1);
    const answer = { ok: true as const, info: sampleInfo() };
    expect(applyMetrics(disconnected, 'a', 1, answer, 0, true)).toBe(disconnected);
    const reconnected = online('a', 2, disconnected);
    expect(applyMetrics(reconnected, 'a', 1, answer, 0, true)).toBe(reconnected);
    expect(applyMetrics(new Map(), 'gone', 1, answer, 0, true).size).toBe(0);
  });

  it('a good answer replaces the metrics and clears the error', () => {
    const states = applyMetrics(online('a', 1), 'a', 1, { ok: true, info: sampleInfo() }, 0, true);
    expect(stateOf(states, 'a')).toMatchObject({ connState: 'online', error: null, sysInfo: { hostname: 'box' } });
  });
});

describe('connection steps', () => {
  it('a connect answer counts only while its own attempt is pending', () => {
    const connecting = beginConnect(new Map(), 'a', 3);
    expect(stateOf(finishConnect(connecting, 'a', 3, '认证失败'), 'a')).toMatchObject({ connState: 'offline', error: '认证失败' });
    expect(finishConnect(connecting, 'a', 2, null)).toBe(connecting);
    expect(finishConnect(new Map(), 'a', 3, null).size).toBe(0);
  });

  it('a late disconnect answer does not end a newer connection', () => {
    const reconnected = online('a', 2, endSession(online('a', 1), 'a', 1));
    expect(endSession(reconnected, 'a', 1)).toBe(reconnected);
    expect(stateOf(endSession(reconnected, 'a', 2), 'a').connState).toBe('offline');
  });

  it('open native sessions are adopted only for hosts the user has not acted on', () => {
    let next = 10;
    const states = adoptOnline(beginConnect(new Map(), 'b', 1), ['a', 'b', 'c'], () => ++next);
    expect([...states].map(([id, s]) => [id, s.connState, s.session])).toEqual([
      ['b', 'connecting', 1],
      ['a', 'online', 11],
      ['c', 'online', 12],
    ]);
    expect(onlineIds(states)).toEqual(['a', 'c']);
  });
});
