// Paints one frame of the splash scene onto a 2D canvas.
import {
  PELKIN_COLORS,
  advanceParticle,
  createParticles,
  createRibbons,
  crestAlpha,
  logoGlow,
  logoRays,
  particleAlpha,
  ribbonBase,
  ribbonCrest,
  ribbonGrowth,
  ribbonStrength,
  rgba,
  type Particle,
  type RandomSource,
  type Ribbon,
} from './splash-scene';

export interface SplashScene {
  particles: Particle[];
  ribbons: Ribbon[];
}

export function createScene(width: number, height: number, random: RandomSource): SplashScene {
  return { particles: createParticles(width, height, random), ribbons: createRibbons(random) };
}

function drawBackground(ctx: CanvasRenderingContext2D, w: number, h: number) {
  const base = ctx.createLinearGradient(0, 0, w, h);
  base.addColorStop(0, '#f5f5fa');
  base.addColorStop(0.5, '#eeeef5');
  base.addColorStop(1, '#f0f0f8');
  ctx.fillStyle = base;
  ctx.fillRect(0, 0, w, h);
  const glows: [number, number, number, string][] = [
    [0.15 * w, 0.15 * h, 0.5 * w, 'rgba(0, 122, 255, 0.12)'],
    [0.85 * w, 0.25 * h, 0.45 * w, 'rgba(88, 86, 214, 0.10)'],
  ];
  for (const [x, y, r, color] of glows) {
    const glow = ctx.createRadialGradient(x, y, 0, x, y, r);
    glow.addColorStop(0, color);
    glow.addColorStop(1, 'transparent');
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, w, h);
  }
}

function drawParticle(ctx: CanvasRenderingContext2D, p: Particle) {
  const alpha = particleAlpha(p);
  const halo = ctx.createRadialGradient(p.x, p.y, 0, p.x, p.y, p.size * 4);
  halo.addColorStop(0, rgba(p.color, alpha * 0.8));
  halo.addColorStop(1, rgba(p.color, 0));
  ctx.fillStyle = halo;
  ctx.beginPath();
  ctx.arc(p.x, p.y, p.size * 4, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = rgba(p.color, alpha * 0.6);
  ctx.beginPath();
  ctx.arc(p.x, p.y, p.size, 0, Math.PI * 2);
  ctx.fill();
}

function drawRibbons(ctx: CanvasRenderingContext2D, ribbons: Ribbon[], t: number, w: number, h: number) {
  const growth = ribbonGrowth(t);
  const base = ribbonBase(h);
  ribbons.forEach((ribbon, r) => {
    const color = PELKIN_COLORS[r];
    const strength = ribbonStrength(r, growth);
    const fill = ctx.createLinearGradient(0, base - 80, 0, h);
    fill.addColorStop(0, rgba(color, 0));
    fill.addColorStop(0.3, rgba(color, strength));
    fill.addColorStop(0.7, rgba(color, strength / 2));
    fill.addColorStop(1, rgba(color, 0));
    ctx.fillStyle = fill;
    ctx.beginPath();
    ctx.moveTo(0, h);
    for (const { x, y } of ribbonCrest(ribbon, r, t, w, h, growth)) ctx.lineTo(x, y);
    ctx.lineTo(w, h);
    ctx.closePath();
    ctx.fill();
  });
}

function drawCrestLine(ctx: CanvasRenderingContext2D, ribbon: Ribbon, t: number, w: number, h: number) {
  ctx.strokeStyle = `rgba(0, 122, 255, ${crestAlpha(t)})`;
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  ribbonCrest(ribbon, 0, t, w, h, 1).forEach(({ x, y }, i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
  ctx.stroke();
}

function drawLogoGlow(ctx: CanvasRenderingContext2D, t: number, w: number, h: number) {
  const { cx, cy, radius, growth } = logoGlow(t, w, h);
  const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, radius * 2);
  glow.addColorStop(0, `rgba(0, 122, 255, ${0.25 * growth})`);
  glow.addColorStop(0.3, `rgba(88, 86, 214, ${0.12 * growth})`);
  glow.addColorStop(1, 'transparent');
  ctx.fillStyle = glow;
  ctx.fillRect(cx - radius * 2, cy - radius * 2, radius * 4, radius * 4);
  const rays = logoRays(t, growth);
  if (rays.length === 0) return;
  ctx.strokeStyle = `rgba(0, 122, 255, ${0.4 * (growth - 0.5)})`;
  ctx.lineWidth = 1;
  for (const { angle, inner, outer } of rays) {
    const dx = Math.cos(angle);
    const dy = Math.sin(angle);
    ctx.beginPath();
    ctx.moveTo(cx + dx * inner, cy + dy * inner);
    ctx.lineTo(cx + dx * outer, cy + dy * outer);
    ctx.stroke();
  }
}

// Draws the frame at t seconds and advances the star dust by one step.
export function paintFrame(ctx: CanvasRenderingContext2D, scene: SplashScene, t: number, w: number, h: number) {
  ctx.clearRect(0, 0, w, h);
  drawBackground(ctx, w, h);
  scene.particles = scene.particles.map((p) => advanceParticle(p, w, h));
  for (const p of scene.particles) drawParticle(ctx, p);
  if (t > 0.6) drawRibbons(ctx, scene.ribbons, t, w, h);
  if (t > 0.8) drawCrestLine(ctx, scene.ribbons[0], t, w, h);
  if (t > 1.4) drawLogoGlow(ctx, t, w, h);
}
