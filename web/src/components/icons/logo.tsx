// The product logo.
import { useId } from 'react';
import type { IconProps } from './stroke-icon';

// The product logo. Its definitions carry ids unique to this instance: with shared ids, the first
// logo on the page owns them, and hiding that one blanks every other logo.
export function PelkinLogo({ size = 24, className }: IconProps) {
  const id = useId().replace(/[^a-zA-Z0-9_-]/g, '');
  const grad1 = `pelkin-grad-1-${id}`;
  const grad2 = `pelkin-grad-2-${id}`;
  const glow = `pelkin-glow-${id}`;
  const clip = `pelkin-clip-${id}`;
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" className={className} style={{ flexShrink: 0 }} aria-hidden="true">
      <defs>
        <linearGradient id={grad1} x1="0%" y1="100%" x2="100%" y2="0%">
          <stop offset="0%" stopColor="#007AFF" />
          <stop offset="50%" stopColor="#5856D6" />
          <stop offset="100%" stopColor="#64D2FF" />
        </linearGradient>
        <linearGradient id={grad2} x1="20%" y1="100%" x2="80%" y2="0%">
          <stop offset="0%" stopColor="#0066d6" />
          <stop offset="60%" stopColor="#007AFF" />
          <stop offset="100%" stopColor="#64D2FF" />
        </linearGradient>
        <radialGradient id={glow} cx="50%" cy="60%" r="50%">
          <stop offset="0%" stopColor="#007AFF" stopOpacity="0.3" />
          <stop offset="100%" stopColor="#007AFF" stopOpacity="0" />
        </radialGradient>
        <clipPath id={clip}>
          <rect width="32" height="32" rx="8" />
        </clipPath>
      </defs>
      <rect width="32" height="32" rx="8" fill="#1a1a2e" />
      <g clipPath={`url(#${clip})`}>
        <rect width="32" height="32" fill={`url(#${glow})`} />
        <path d="M-2 28 Q4 20 2 12 Q0 6 6 0 L10 0 Q6 8 8 14 Q10 22 4 28 Z" fill={`url(#${grad1})`} opacity="0.9" />
        <path d="M14 28 Q13 18 15 10 Q16 4 16 0 L18 0 Q17 6 17 12 Q17 20 18 28 Z" fill={`url(#${grad1})`} opacity="0.65" />
        <path d="M34 28 Q28 22 30 14 Q32 8 26 2 L22 0 Q26 10 24 16 Q22 24 28 28 Z" fill={`url(#${grad2})`} opacity="0.8" />
        <circle cx="22" cy="8" r="0.8" fill="#fff" opacity="0.8" />
        <circle cx="9" cy="6" r="0.6" fill="#fff" opacity="0.6" />
        <circle cx="25" cy="14" r="0.5" fill="#fff" opacity="0.5" />
      </g>
      <rect x="0.25" y="0.25" width="31.5" height="31.5" rx="7.75" fill="none" stroke="rgba(0, 122, 255, 0.4)" strokeWidth="0.5" />
    </svg>
  );
}

export const VelquorLogo = PelkinLogo;
