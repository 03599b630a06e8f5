import { afterEach, describe, expect, it, vi } from 'vitest';
import * as env from './desktop-env';
import type { InjectedShell } from './shell/injected';

// A shell object answering commands from a table; a missing entry rejects like the shell does.
function installShell(answers: Record<string, (args: Record<string, unknown>) => unknown>, label = 'main') {
  const calls: [string, Record<string, unknown>][] = [];
  const handlers = new Map<number, (event: string, payload: unknown) => void>();
  let nextId = 1;
  const shell: InjectedShell = {
    isDesktop: true,
    label,
    platform: 'linux',
    invoke: async (cmd, args) => {
      calls.push([cmd, args]);
      const answer = answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args);
    },
    registerHandler: (handler) => {
      handlers.set(nextId, handler);
      return nextId++;
    },
    unregisterHandler: (id) => void handlers.delete(id),
  };
  window.__PELKIN_SHELL__ = shell;
  const emit = (event: string, payload: unknown) => handlers.forEach((h) => h(event, payload));
  return { calls, handlers, emit };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  delete window.__PELKIN_SHELL__;
  vi.unstubAllGlobals();
});

describe('outside the shell', () => {
  it.each([
    ['getCurrentWindowLabel', () => env.getCurrentWindowLabel(), null],
    ['getCurrentWindow', () => env.getCurrentWindow(), null],
    ['isMainWindowActive', () => env.isMainWindowActive(), true],
    ['checkForUpdates', () => env.checkForUpdates(), null],
    ['transitionToMain', () => env.transitionToMain({ token: 't', user: {} }), false],
    ['sendNativeNotification', () => env.sendNativeNotification('a', 'b'), false],
    ['getAppInfo', () => env.getAppInfo(), null],
    ['initDesktopEnv', () => env.initDesktopEnv(), null],
    ['installUpdate', () => env.installUpdate(), false],
    ['toggleMaximize', () => env.toggleMaximize(), false],
    ['isMaximized', () => env.isMaximized(), false],
    ['minimizeWindow', () => env.minimizeWindow(), undefined],
    ['closeWindow', () => env.closeWindow(), undefined],
  ])('%s resolves its fallback', async (_name, call, expected) => {
    await expect(call()).resolves.toEqual(expected);
  });

  it('isDesktop is false, invoke rejects, listeners are inert', async () => {
    expect(env.isDesktop()).toBe(false);
    await expect(env.invoke('app_info')).rejects.toThrow('当前不在桌面客户端中运行，无法调用原生命令');
    const calls: unknown[] = [];
    expect(env.onDesktopEvent('x', (p) => calls.push(p))).toBeTypeOf('function');
    expect(env.onWindowResized((m) => calls.push(m))()).toBeUndefined();
    expect(env.onLoginSuccess((d) => calls.push(d))()).toBeUndefined();
  });
});

describe('inside the shell', () => {
  it('passes commands and their arguments through', async () => {
    const { calls } = installShell({
      transition_to_main: () => null,
      send_native_notification: () => null,
      is_main_window_active: () => false,
      app_info: () => ({ name: 'Pelkin', version: '1.0.0', platform: 'linux', is_desktop: true }),
      install_update: () => null,
    });
    expect(env.isDesktop()).toBe(true);
    await expect(env.transitionToMain({ token: 't', user: { id: 'u' } })).resolves.toBe(true);
    await expect(env.sendNativeNotification('T', 'B')).resolves.toBe(true);
    await expect(env.isMainWindowActive()).resolves.toBe(false);
    await expect(env.initDesktopEnv()).resolves.toMatchObject({ name: 'Pelkin', is_desktop: true });
    await expect(env.installUpdate()).resolves.toBe(true);
    expect(calls.slice(0, 2)).toEqual([
      ['transition_to_main', { payload: { token: 't', user: { id: 'u' } } }],
      ['send_native_notification', { title: 'T', body: 'B' }],
    ]);
  });

  it('invoke rejects with the command text unchanged; the wrappers fall back', async () => {
    installShell({ check_for_updates: () => Promise.reject('检查更新失败: offline') });
    await expect(env.invoke('check_for_updates')).rejects.toBe('检查更新失败: offline');
    await expect(env.checkForUpdates()).resolves.toBeNull();
    await expect(env.isMainWindowActive()).resolves.toBe(true);
    await expect(env.transitionToMain({ token: 't', user: null })).resolves.toBe(false);
    await expect(env.getAppInfo()).resolves.toBeNull();
  });

  it.each([
    { reply: '{"available":false,"current_version":"1.0.0"}', expected: { available: false, current_version: '1.0.0' } },
    { reply: '{"available":true,"version":"1.1.0","date":null,"body":null}', expected: { available: true, version: '1.1.0', date: null, body: null } },
    { reply: 'not json', expected: null },
  ])('checkForUpdates parses $reply', async ({ reply, expected }) => {
    installShell({ check_for_updates: () => reply });
    await expect(env.checkForUpdates()).resolves.toEqual(expected);
  });

  it('controls the calling window and reports the state after a toggle', async () => {
    let maximized = true;
    const { calls } = installShell(
      {
        'plugin:window|toggle_maximize': () => void (maximized = !maximized),
        'plugin:window|is_maximized': () => maximized,
        'plugin:window|minimize': () => null,
        'plugin:window|close': () => null,
      },
      'login',
    );
    await expect(env.getCurrentWindowLabel()).resolves.toBe('login');
    await expect(env.toggleMaximize()).resolves.toBe(false);
    await env.minimizeWindow();
    await env.closeWindow();
    expect(calls.map(([cmd]) => cmd)).toEqual([
      'plugin:window|toggle_maximize',
      'plugin:window|is_maximized',
      'plugin:window|minimize',
      'plugin:window|close',
    ]);
    expect(calls.every(([, args]) => args.label === 'login')).toBe(true);
  });

  it('delivers event payloads until unlistened', async () => {
    const { calls, handlers, emit } = installShell({ 'plugin:event|listen': () => null, 'plugin:event|unlisten': () => null });
    const got: unknown[] = [];
    const unlisten = env.onLoginSuccess((data) => got.push(data));
    await flush();
    expect(calls[0]).toEqual(['plugin:event|listen', { event: 'login-success', handler: 1 }]);
    emit('login-success', { token: 't', user: { id: 'b' } });
    unlisten();
    emit('login-success', { token: 'x', user: null });
    expect(got).toEqual([{ token: 't', user: { id: 'b' } }]);
    expect(handlers.size).toBe(0);
  });

  it('an unlisten called before listening completes still removes the listener', async () => {
    const { handlers } = installShell({ 'plugin:event|listen': () => null, 'plugin:event|unlisten': () => null });
    env.onDesktopEvent('check-update', () => undefined)();
    await flush();
    expect(handlers.size).toBe(0);
  });

  it('a refused listen gives a do-nothing unlisten', async () => {
    const { handlers } = installShell({});
    const unlisten = env.onDesktopEvent('x', () => undefined);
    await flush();
    expect(handlers.size).toBe(0);
    expect(() => unlisten()).not.toThrow();
  });

  it.each([
    { answer: () => true, expected: [true] },
    { answer: () => Promise.reject('gone'), expected: [false] },
  ])('onWindowResized reports the maximised state (query failing counts as false)', async ({ answer, expected }) => {
    const { emit } = installShell({ 'plugin:event|listen': () => null, 'plugin:window|is_maximized': answer });
    const got: boolean[] = [];
    env.onWindowResized((m) => got.push(m));
    await flush();
    emit('shell:resized', null);
    await flush();
    expect(got).toEqual(expected);
  });
});

describe('detectPlatform', () => {
  it.each([
    ['', 'unknown'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15', 'ios'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15', 'ios'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'macos'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'windows'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36', 'android'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'linux'],
    ['SomeBot/1.0', 'unknown'],
  ])('%j gives %s', (agent, expected) => {
    vi.stubGlobal('navigator', { userAgent: agent });
    expect(env.detectPlatform()).toBe(expected);
    expect(env.isMobile()).toBe(expected === 'android' || expected === 'ios');
  });
});
