import { describe, expect, it } from 'vitest';
import {
  PELKIN_COLORS,
  advanceParticle,
  createParticles,
  createRibbons,
  logoRays,
  particleCount,
  ribbonCrest,
  ribbonGrowth,
  type Particle,
  type RandomSource,
} from './splash-scene';

// A repeating sequence, so every draw is known.
const sequence = (...values: number[]): RandomSource => {
  let i = 0;
  return () => values[i++ % values.length];
};

describe('star dust', () => {
  it.each([
    [420, 600, 31],
    [1280, 800, 128],
    [1920, 1080, 180],
    [0, 0, 0],
  ])('a %dx%d window draws %d particles', (w, h, count) => {
    expect(particleCount(w, h)).toBe(count);
    expect(createParticles(w, h, Math.random)).toHaveLength(count);
  });

  it('draws every value at the ends of its range', () => {
    const [low] = createParticles(420, 600, () => 0);
    expect(low).toMatchObject({ x: 0, y: 0, vx: -0.075, vy: -0.075, size: 0.3, opacity: 0.2, phase: 0, color: PELKIN_COLORS[0] });
    const [high] = createParticles(420, 600, () => 0.999999);
    expect(high.vx).toBeCloseTo(0.075);
    expect(high.size).toBeCloseTo(1.8);
    expect(high.opacity).toBeCloseTo(0.7);
    expect(high.phase).toBeCloseTo(Math.PI * 2);
    expect(high.color).toBe(PELKIN_COLORS[3]);
  });

  const at = (x: number, y: number, vx: number, vy: number): Particle => ({
    x, y, vx, vy, size: 1, opacity: 0.5, phase: 1, color: PELKIN_COLORS[0],
  });

  it.each([
    ['left edge', at(0.05, 50, -0.075, 0), { x: 100, y: 50 }],
    ['right edge', at(99.95, 50, 0.075, 0), { x: 0, y: 50 }],
    ['top edge', at(50, 0.01, 0, -0.05), { x: 50, y: 80 }],
    ['bottom edge', at(50, 79.99, 0, 0.05), { x: 50, y: 0 }],
  ])('wraps around the %s to the opposite one', (_edge, particle, expected) => {
    const next = advanceParticle(particle, 100, 80);
    expect(next).toMatchObject(expected);
    expect(next.phase).toBeCloseTo(1.02);
  });
});

describe('ribbons and logo', () => {
  it('makes three ribbons of six points within their ranges', () => {
    const ribbons = createRibbons(sequence(0, 0.5, 0.999999));
    expect(ribbons.map((r) => r.length)).toEqual([6, 6, 6]);
    for (const p of ribbons.flat()) {
      expect(p.offset).toBeGreaterThanOrEqual(0);
      expect(p.offset).toBeLessThan(Math.PI * 2);
      expect(p.speed).toBeGreaterThanOrEqual(0.3);
      expect(p.speed).toBeLessThan(0.7);
      expect(p.amplitude).toBeGreaterThanOrEqual(30);
      expect(p.amplitude).toBeLessThan(90);
    }
  });

  it.each([
    [0.6, 0],
    [1.0, 0.5],
    [1.4, 1],
    [3, 1],
  ])('ribbon growth at %s s is %s', (t, g) => expect(ribbonGrowth(t)).toBeCloseTo(g));

  it('lays the crest on 81 points across the width, flat at its base line without growth', () => {
    const ribbon = createRibbons(() => 0.5)[0];
    const flat = ribbonCrest(ribbon, 2, 1, 400, 600, 0);
    expect(flat).toHaveLength(81);
    expect(flat[80].x).toBe(400);
    expect(new Set(flat.map((p) => p.y))).toEqual(new Set([600 * 0.65 + 40]));
    // One point of amplitude 60 at phase pi/2 at the left end: the crest peaks there by 60.
    const single = [{ offset: Math.PI / 2, speed: 0, amplitude: 60 }];
    expect(ribbonCrest(single, 0, 0, 400, 600, 1)[0].y).toBeCloseTo(390 + 60);
  });

  it('adds the eight rays only past half the glow', () => {
    expect(logoRays(2, 0.5)).toEqual([]);
    const rays = logoRays(0, 0.6);
    expect(rays).toHaveLength(8);
    expect(rays[2]).toMatchObject({ angle: Math.PI / 2, inner: 40 });
    expect(rays[0].outer).toBeCloseTo(60);
  });
});
