import { describe, expect, it } from 'vitest';
import { barWidth, formatBytes, formatLoad, formatRate, formatRateOrDash } from './format';

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023.0 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1_610_612_736, '1.5 GB'],
    [1024 ** 4 * 3, '3.0 TB'],
    // Past the last unit the figure grows instead of the unit.
    [1024 ** 5, '1024.0 TB'],
    [0.5, '0.5 B'],
  ])('%s bytes show as %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('formatRate', () => {
  it.each([
    [0, '0 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [2048, '2.0 KB/s'],
    [1_610_612_736, '1.5 GB/s'],
    [1024 ** 4, '1024.0 GB/s'],
    [0.4, '0 B'],
  ])('%s bytes per second show as %s', (rate, text) => {
    expect(formatRate(rate)).toBe(text);
  });

  it('shows a dash for a rate not known yet', () => {
    expect(formatRateOrDash(null)).toBe('—');
    expect(formatRateOrDash(2048)).toBe('2.0 KB/s');
  });
});

describe('card figures', () => {
  it.each([
    [[0.52, 0.58, 0.59], '0.52 / 0.58 / 0.59'],
    [[1.5], '1.50 / - / -'],
  ])('load %j shows as %s', (load, text) => {
    expect(formatLoad(load)).toBe(text);
  });

  it.each([
    [42.5, '42.5%'],
    [130, '100%'],
    [-3, '0%'],
    [Number.NaN, '0%'],
  ])('a bar at %s%% is drawn %s wide', (percent, width) => {
    expect(barWidth(percent)).toBe(width);
  });
});
