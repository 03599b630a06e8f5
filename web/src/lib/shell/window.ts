// Page side of window control: acts on the window whose page calls it.
import { invoke } from './core';
import { listen, type UnlistenFn } from './event';
import { injectedShell } from './injected';

// Emitted by the shell to a window's page when the window's size changes.
export const RESIZED_EVENT = 'shell:resized';

export class ShellWindow {
  constructor(readonly label: string) {}

  private call<T>(command: string): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label });
  }

  minimize(): Promise<void> { return this.call('minimize'); }
  toggleMaximize(): Promise<void> { return this.call('toggle_maximize'); }
  isMaximized(): Promise<boolean> { return this.call('is_maximized'); }
  close(): Promise<void> { return this.call('close'); }
  startDragging(): Promise<void> { return this.call('start_dragging'); }
  onResized(handler: () => void): Promise<UnlistenFn> { return listen(RESIZED_EVENT, () => handler()); }
}

export function getCurrentWindow(): ShellWindow {
  return new ShellWindow(injectedShell().label);
}
