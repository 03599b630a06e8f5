// The start-animation slot: reports finished at once.
import { useEffect } from 'react';

export interface SplashScreenProps {
  onFinish: () => void;
}

export function SplashScreen({ onFinish }: SplashScreenProps) {
  useEffect(() => onFinish(), [onFinish]);
  return null;
}
