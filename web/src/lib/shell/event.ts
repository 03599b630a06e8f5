// Page side of native events: listening registers with the shell, which then
// delivers each emission of that name to this page.
import { invoke } from './core';
import { injectedShell } from './injected';

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

export async function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const shell = injectedShell();
  const id = shell.registerHandler((name, payload) => handler({ event: name, id, payload: payload as T }));
  try {
    await invoke('plugin:event|listen', { event, handler: id });
  } catch (err) {
    shell.unregisterHandler(id);
    throw err;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    shell.unregisterHandler(id);
    void invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => undefined);
  };
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', { event, payload: payload ?? null });
}

export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit_to', { target, event, payload: payload ?? null });
}
