// Network rate from two metric polls: the native counters are byte totals since boot.

export interface NetSample {
  rx: number;
  tx: number;
  // Milliseconds, when the poll's answer arrived.
  at: number;
}

export interface NetRate {
  rx: number | null;
  tx: number | null;
}

export const UNKNOWN_RATE: NetRate = { rx: null, tx: null };

function perSecond(before: number, after: number, seconds: number): number | null {
  // A counter that went back (reboot, another interface listed last) gives no rate.
  return after >= before ? (after - before) / seconds : null;
}

export function netRate(previous: NetSample | null, next: NetSample): NetRate {
  if (!previous) return UNKNOWN_RATE;
  const seconds = (next.at - previous.at) / 1000;
  if (!(seconds > 0)) return UNKNOWN_RATE;
  return { rx: perSecond(previous.rx, next.rx, seconds), tx: perSecond(previous.tx, next.tx, seconds) };
}
