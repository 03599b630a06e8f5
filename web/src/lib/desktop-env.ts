// The page's one way to native commands, native events and window controls. Works in a plain
// browser too: every export but `invoke` degrades to a fixed answer there and on any failure.
import type { CommandArgs, CommandName, CommandResult } from './commands';
import type { AppInfo, LoginData, Platform, UpdateInfo } from './shell-records';
import type { UnlistenFn } from './shell/event';
import type { ShellWindow } from './shell/window';

export type { UnlistenFn };

const noop: UnlistenFn = () => undefined;

export function isDesktop(): boolean {
  return typeof window !== 'undefined' && window.__PELKIN_SHELL__ !== undefined;
}

// The shell's page-side modules, each fetched on first use inside the shell and kept.
type CoreModule = typeof import('./shell/core');
type EventModule = typeof import('./shell/event');
type WindowModule = typeof import('./shell/window');
let coreModule: Promise<CoreModule> | null = null;
let eventModule: Promise<EventModule> | null = null;
let windowModule: Promise<WindowModule> | null = null;

const loadCore = () => (coreModule ??= import('./shell/core'));
const loadEvent = () => (eventModule ??= import('./shell/event'));
const loadWindow = () => (windowModule ??= import('./shell/window'));

export async function invoke<K extends CommandName>(cmd: K, ...args: CommandArgs<K>): Promise<CommandResult<K>> {
  if (!isDesktop()) throw new Error('当前不在桌面客户端中运行，无法调用原生命令');
  const core = await loadCore();
  return core.invoke<CommandResult<K>>(cmd, args[0] ?? {});
}

// Runs `action` inside the shell; outside it, or on any failure, answers `fallback`.
async function guarded<T>(fallback: T, action: () => Promise<T>): Promise<T> {
  if (!isDesktop()) return fallback;
  try {
    return await action();
  } catch {
    return fallback;
  }
}

export function transitionToMain(data: LoginData): Promise<boolean> {
  return guarded(false, async () => {
    await invoke('transition_to_main', { payload: data });
    return true;
  });
}

export function sendNativeNotification(title: string, body: string): Promise<boolean> {
  return guarded(false, async () => {
    await invoke('send_native_notification', { title, body });
    return true;
  });
}

// Falls back to true: a page that cannot ask treats the main window as in front.
export function isMainWindowActive(): Promise<boolean> {
  return guarded(true, () => invoke('is_main_window_active'));
}

export function getAppInfo(): Promise<AppInfo | null> {
  return guarded<AppInfo | null>(null, () => invoke('app_info'));
}

export function checkForUpdates(): Promise<UpdateInfo | null> {
  return guarded<UpdateInfo | null>(null, async () => JSON.parse(await invoke('check_for_updates')) as UpdateInfo);
}

export function installUpdate(): Promise<boolean> {
  return guarded(false, async () => {
    await invoke('install_update');
    return true;
  });
}

export function initDesktopEnv(): Promise<AppInfo | null> {
  return getAppInfo();
}

export function getCurrentWindow(): Promise<ShellWindow | null> {
  return guarded<ShellWindow | null>(null, async () => (await loadWindow()).getCurrentWindow());
}

async function withWindow<T>(fallback: T, action: (win: ShellWindow) => Promise<T>): Promise<T> {
  return guarded(fallback, async () => action((await loadWindow()).getCurrentWindow()));
}

export function getCurrentWindowLabel(): Promise<string | null> {
  return withWindow<string | null>(null, async (win) => win.label);
}

export function minimizeWindow(): Promise<void> {
  return withWindow(undefined, (win) => win.minimize());
}

export function toggleMaximize(): Promise<boolean> {
  return withWindow(false, async (win) => {
    await win.toggleMaximize();
    return win.isMaximized();
  });
}

export function isMaximized(): Promise<boolean> {
  return withWindow(false, (win) => win.isMaximized());
}

export function closeWindow(): Promise<void> {
  return withWindow(undefined, (win) => win.close());
}

// Listening is asynchronous; the returned function also undoes a registration still on its way,
// so an effect may clean up at once.
function deferredUnlisten(register: () => Promise<UnlistenFn>): UnlistenFn {
  if (!isDesktop()) return noop;
  let unlisten: UnlistenFn | null = null;
  let stopped = false;
  register().then(
    (fn) => (stopped ? fn() : (unlisten = fn)),
    () => undefined,
  );
  return () => {
    if (stopped) return;
    stopped = true;
    unlisten?.();
  };
}

export function onWindowResized(callback: (maximized: boolean) => void): UnlistenFn {
  return deferredUnlisten(async () => {
    const win = (await loadWindow()).getCurrentWindow();
    return win.onResized(() => {
      win.isMaximized().then(callback, () => callback(false));
    });
  });
}

export function onDesktopEvent<T = unknown>(event: string, callback: (payload: T) => void): UnlistenFn {
  return deferredUnlisten(async () => (await loadEvent()).listen<T>(event, (e) => callback(e.payload)));
}

export function onLoginSuccess(callback: (data: LoginData) => void): UnlistenFn {
  return onDesktopEvent<LoginData>('login-success', callback);
}

export function detectPlatform(): Platform {
  const agent = typeof navigator !== 'undefined' ? navigator.userAgent : '';
  if (!agent) return 'unknown';
  const ua = agent.toLowerCase();
  if (ua.includes('iphone') || ua.includes('ipad')) return 'ios';
  if (ua.includes('mac')) return 'macos';
  if (ua.includes('win')) return 'windows';
  if (ua.includes('android')) return 'android';
  if (ua.includes('linux')) return 'linux';
  return 'unknown';
}

export function isMobile(): boolean {
  const platform = detectPlatform();
  return platform === 'android' || platform === 'ios';
}
