// Number and text formats of the host cards.

function scaled(value: number, units: readonly string[]): string {
  // Values below one (a slow rate) stay in the first unit.
  const index = Math.min(Math.max(Math.floor(Math.log(value) / Math.log(1024)), 0), units.length - 1);
  return `${(value / 1024 ** index).toFixed(1)} ${units[index]}`;
}

const BYTE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;
const RATE_UNITS = ['B/s', 'KB/s', 'MB/s', 'GB/s'] as const;

export function formatBytes(bytes: number): string {
  if (bytes <= 0) return '0 B';
  return scaled(bytes, BYTE_UNITS);
}

export function formatRate(bytesPerSecond: number): string {
  if (bytesPerSecond < 1024) return `${Math.round(Math.max(bytesPerSecond, 0))} B`;
  return scaled(bytesPerSecond, RATE_UNITS);
}

// A rate not known yet (first poll of a session) shows as a dash.
export function formatRateOrDash(bytesPerSecond: number | null): string {
  return bytesPerSecond === null ? '—' : formatRate(bytesPerSecond);
}

export function formatLoad(loadAvg: readonly number[]): string {
  return [0, 1, 2].map((i) => (typeof loadAvg[i] === 'number' ? loadAvg[i].toFixed(2) : '-')).join(' / ');
}

// Bar width: the percentage held within 0..100; the figure beside the bar is not capped.
export function barWidth(percent: number): string {
  return `${Math.min(Math.max(Number.isFinite(percent) ? percent : 0, 0), 100)}%`;
}
