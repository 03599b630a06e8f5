// Page side of the command bridge.
import { injectedShell } from './injected';

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return injectedShell().invoke(cmd, args) as Promise<T>;
}
