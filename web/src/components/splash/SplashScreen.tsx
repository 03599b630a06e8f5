// The start animation: star dust, rising ribbons and the logo on a canvas, then the name and a
// progress line; reports finished once, 4.1 s after it appears.
import { useEffect, useRef, useState } from 'react';
import { useLatest } from '../../lib/use-latest';
import { PelkinLogo } from '../icons/Icons';
import { createScene, paintFrame } from './splash-canvas';
import { SPLASH_TIMELINE, type RandomSource } from './splash-scene';

export interface SplashScreenProps {
  onFinish: () => void;
  random?: RandomSource;
}

const BRAND = 'Pelkin';

// 0: canvas only, 1: ribbons, 2: logo, 3: text.
type Phase = 0 | 1 | 2 | 3;

function useCanvasAnimation(canvasRef: React.RefObject<HTMLCanvasElement>, random: RandomSource) {
  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return undefined;
    const fit = () => {
      canvas.width = window.innerWidth;
      canvas.height = window.innerHeight;
    };
    fit();
    window.addEventListener('resize', fit);
    const scene = createScene(canvas.width, canvas.height, random);
    const start = performance.now();
    let frame = 0;
    const draw = (now: number) => {
      paintFrame(ctx, scene, Math.max(0, now - start) / 1000, canvas.width, canvas.height);
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', fit);
    };
  }, [canvasRef, random]);
}

export function SplashScreen({ onFinish, random = Math.random }: SplashScreenProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [phase, setPhase] = useState<Phase>(0);
  const [fading, setFading] = useState(false);
  const finishRef = useLatest(onFinish);

  useCanvasAnimation(canvasRef, random);

  useEffect(() => {
    const timers = [
      setTimeout(() => setPhase(1), SPLASH_TIMELINE.ribbons),
      setTimeout(() => setPhase(2), SPLASH_TIMELINE.logo),
      setTimeout(() => setPhase(3), SPLASH_TIMELINE.text),
      setTimeout(() => setFading(true), SPLASH_TIMELINE.fadeOut),
      setTimeout(() => finishRef.current(), SPLASH_TIMELINE.finished),
    ];
    return () => timers.forEach(clearTimeout);
  }, [finishRef]);

  const visible = (block: string) => (phase >= 3 ? `${block} ${block}--visible` : block);

  return (
    <div className={`splash-screen${fading ? ' splash-screen--fadeout' : ''}`} data-phase={phase}>
      <canvas ref={canvasRef} className="splash-canvas" />
      <div className="splash-pelkin-layer" aria-hidden="true">
        <div className="splash-pelkin-ribbon splash-pelkin-ribbon--1" />
        <div className="splash-pelkin-ribbon splash-pelkin-ribbon--2" />
        <div className="splash-pelkin-ribbon splash-pelkin-ribbon--3" />
      </div>
      <div className="splash-content">
        <div className={`splash-logo${phase >= 2 ? ' splash-logo--visible' : ''}`}>
          <div className="splash-logo__glow" />
          <PelkinLogo size={80} className="splash-logo__svg" />
        </div>
        <div className={visible('splash-brand')}>
          {[...BRAND].map((letter, i) => (
            <span key={i} className="splash-brand__char" style={{ animationDelay: `${0.1 * i}s` }}>
              {letter}
            </span>
          ))}
        </div>
        <p className={visible('splash-tagline')}>珀岚智能 · 触手可及</p>
        <div className={visible('splash-progress')}>
          <div className="splash-progress__bar">
            <div className="splash-progress__fill" />
          </div>
          <div className="splash-progress__dots">
            <span className="splash-progress__dot" />
            <span className="splash-progress__dot" />
            <span className="splash-progress__dot" />
          </div>
        </div>
      </div>
      <div className={visible('splash-version')}>Pelkin v1.0.0</div>
    </div>
  );
}
