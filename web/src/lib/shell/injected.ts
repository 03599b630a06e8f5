// The object the desktop shell injects into every page it hosts, before the
// page's first script runs. Outside the shell it is absent.
export interface InjectedShell {
  readonly isDesktop: true;
  readonly label: string;
  readonly platform: string;
  // Resolves with the command's JSON result; rejects with its error text (a string).
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  // Event handlers by id; the shell delivers events to the ids a page listens with.
  registerHandler(handler: (event: string, payload: unknown) => void): number;
  unregisterHandler(id: number): void;
}

declare global {
  interface Window {
    __PELKIN_SHELL__?: InjectedShell;
  }
}

export function injectedShell(): InjectedShell {
  const shell = typeof window !== 'undefined' ? window.__PELKIN_SHELL__ : undefined;
  if (!shell) throw new Error('不在桌面应用中运行');
  return shell;
}
