// The line-drawing form shared by the page's icons.
import type { ComponentType, ReactNode } from 'react';

export interface IconProps {
  size?: number;
  className?: string;
}

export type IconComponent = ComponentType<IconProps>;

export function strokeIcon(children: ReactNode, strokeWidth = 1.8): IconComponent {
  return function StrokeIcon({ size = 16, className }: IconProps) {
    return (
      <svg
        width={size}
        height={size}
        viewBox="0 0 24 24"
        fill="none"
        stroke="currentColor"
        strokeWidth={strokeWidth}
        strokeLinecap="round"
        strokeLinejoin="round"
        className={className}
        style={{ flexShrink: 0 }}
        aria-hidden="true"
      >
        {children}
      </svg>
    );
  };
}
