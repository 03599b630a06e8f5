// The splash animation's state and geometry as plain functions of time, size and a random source.

export type Rgb = readonly [number, number, number];
// A source of uniform numbers in [0, 1), like Math.random.
export type RandomSource = () => number;

// The first colour twice, so it is drawn twice as often.
export const PELKIN_COLORS: readonly Rgb[] = [
  [0, 122, 255],
  [88, 86, 214],
  [100, 210, 255],
  [0, 122, 255],
];

export interface Particle {
  x: number;
  y: number;
  // Pixels per frame.
  vx: number;
  vy: number;
  size: number;
  opacity: number;
  phase: number;
  color: Rgb;
}

export interface PelkinPoint {
  offset: number;
  speed: number;
  amplitude: number;
}

export type Ribbon = readonly PelkinPoint[];

export interface Point {
  x: number;
  y: number;
}

const TAU = Math.PI * 2;
const MAX_PARTICLES = 180;
const AREA_PER_PARTICLE = 8000;
const RIBBONS = 3;
const POINTS_PER_RIBBON = 6;
const CREST_STEPS = 80;

// Milliseconds from the splash's appearance.
export const SPLASH_TIMELINE = {
  ribbons: 600,
  logo: 1400,
  text: 2200,
  fadeOut: 3400,
  finished: 4100,
} as const;

const uniform = (random: RandomSource, low: number, high: number) => low + (high - low) * random();

export function particleCount(width: number, height: number): number {
  return Math.min(MAX_PARTICLES, Math.floor((width * height) / AREA_PER_PARTICLE));
}

export function createParticles(width: number, height: number, random: RandomSource): Particle[] {
  return Array.from({ length: particleCount(width, height) }, () => ({
    x: random() * width,
    y: random() * height,
    vx: uniform(random, -0.075, 0.075),
    vy: uniform(random, -0.075, 0.075),
    size: uniform(random, 0.3, 1.8),
    opacity: uniform(random, 0.2, 0.7),
    phase: uniform(random, 0, TAU),
    color: PELKIN_COLORS[Math.min(PELKIN_COLORS.length - 1, Math.floor(random() * PELKIN_COLORS.length))],
  }));
}

export function createRibbons(random: RandomSource): Ribbon[] {
  return Array.from({ length: RIBBONS }, () =>
    Array.from({ length: POINTS_PER_RIBBON }, () => ({
      offset: uniform(random, 0, TAU),
      speed: uniform(random, 0.3, 0.7),
      amplitude: uniform(random, 30, 90),
    })),
  );
}

// One frame of drift and twinkle; leaving an edge re-enters at the opposite one.
export function advanceParticle(p: Particle, width: number, height: number): Particle {
  let x = p.x + p.vx;
  let y = p.y + p.vy;
  if (x < 0) x = width;
  else if (x > width) x = 0;
  if (y < 0) y = height;
  else if (y > height) y = 0;
  return { ...p, x, y, phase: p.phase + 0.02 };
}

export function particleAlpha(p: Particle): number {
  return p.opacity * (0.5 + 0.5 * Math.sin(p.phase));
}

// 0 before `start` seconds, rising linearly to 1 over `span` seconds.
export function ramp(t: number, start: number, span: number): number {
  return Math.max(0, Math.min(1, (t - start) / span));
}

export const ribbonGrowth = (t: number) => ramp(t, 0.6, 0.8);
export const crestAlpha = (t: number) => 0.3 * ramp(t, 0.8, 0.6);
export const glowGrowth = (t: number) => ramp(t, 1.4, 0.8);

export function ribbonBase(height: number): number {
  return height * 0.65;
}

// Ribbon `index`'s crest across the width at time t (seconds), its waves scaled by `growth`.
export function ribbonCrest(ribbon: Ribbon, index: number, t: number, width: number, height: number, growth: number): Point[] {
  const base = ribbonBase(height) + 20 * index;
  return Array.from({ length: CREST_STEPS + 1 }, (_, s) => {
    const along = (TAU * s) / CREST_STEPS;
    let y = base;
    ribbon.forEach((p, i) => {
      y += (Math.sin(t * p.speed + p.offset + along) * p.amplitude * growth) / (i + 1);
    });
    return { x: (s / CREST_STEPS) * width, y };
  });
}

export function ribbonStrength(index: number, growth: number): number {
  return growth * (0.12 - 0.03 * index);
}

export interface LogoGlow {
  cx: number;
  cy: number;
  radius: number;
  growth: number;
}

export function logoGlow(t: number, width: number, height: number): LogoGlow {
  return { cx: width / 2, cy: height / 2 - 30, radius: 80 + 10 * Math.sin(2 * t), growth: glowGrowth(t) };
}

export interface Ray {
  angle: number;
  inner: number;
  outer: number;
}

// The eight rays around the logo, drawn once the glow is past half strength.
export function logoRays(t: number, growth: number): Ray[] {
  if (growth <= 0.5) return [];
  return Array.from({ length: 8 }, (_, i) => ({
    angle: (TAU * i) / 8 + 0.3 * t,
    inner: 40,
    outer: 60 + 15 * Math.sin(3 * t + i),
  }));
}

export const rgba = ([r, g, b]: Rgb, alpha: number) => `rgba(${r}, ${g}, ${b}, ${alpha})`;
