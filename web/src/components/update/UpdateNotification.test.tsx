import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateInfo } from '../../lib/shell-records';

// The bridge, with answers the test releases one by one.
const bridge = vi.hoisted(() => ({
  desktop: true,
  checks: [] as ((info: UpdateInfo | null) => void)[],
  installs: [] as ((ok: boolean) => void)[],
  listeners: new Map<string, () => void>(),
}));

vi.mock('../../lib/desktop-env', () => ({
  isDesktop: () => bridge.desktop,
  checkForUpdates: () => new Promise((resolve) => bridge.checks.push(resolve)),
  installUpdate: () => new Promise((resolve) => bridge.installs.push(resolve)),
  onDesktopEvent: (event: string, callback: () => void) => {
    bridge.listeners.set(event, callback);
    return () => bridge.listeners.delete(event);
  },
}));

const { UpdateNotification } = await import('./UpdateNotification');

const NEW: UpdateInfo = { available: true, version: '1.2.0', current_version: '1.0.0', body: '<b>修复</b> 若干问题' };
const settle = (resolve: ((v: never) => void) | undefined, value: unknown) => act(async () => resolve?.(value as never));
const lastCheck = () => bridge.checks[bridge.checks.length - 1];
const trayAsks = () => act(() => bridge.listeners.get('check-update')?.());

beforeEach(() => {
  vi.useFakeTimers();
  bridge.desktop = true;
  bridge.checks = [];
  bridge.installs = [];
  bridge.listeners.clear();
});
afterEach(() => vi.useRealTimers());

describe('UpdateNotification', () => {
  it('checks 3 s after it appears and offers the release with plain-text notes', async () => {
    const { container } = render(<UpdateNotification />);
    act(() => vi.advanceTimersByTime(2999));
    expect(bridge.checks).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    expect(bridge.checks).toHaveLength(1);
    expect(container.querySelector('.update-toast--info')?.textContent).toBe('正在检查更新…');
    await settle(lastCheck(), NEW);
    expect(screen.getByText('发现新版本 v1.2.0')).toBeTruthy();
    expect(container.querySelector('.update-banner__body')?.textContent).toBe('<b>修复</b> 若干问题');
    expect(container.querySelector('b')).toBeNull();
  });

  it('"later" hides the banner until the tray asks again; a download survives a check', async () => {
    const { container } = render(<UpdateNotification />);
    act(() => vi.advanceTimersByTime(3000));
    await settle(lastCheck(), NEW);
    fireEvent.click(screen.getByText('稍后'));
    expect(container.innerHTML).toBe('');
    await trayAsks();
    await settle(lastCheck(), NEW);
    fireEvent.click(screen.getByText('立即更新'));
    expect(container.querySelector('.update-toast--downloading')?.textContent).toBe('正在下载并安装更新…');
    await trayAsks();
    await settle(lastCheck(), { available: false });
    expect(container.querySelector('.update-toast--downloading')).not.toBeNull();
    await settle(bridge.installs[0], false);
    expect(container.querySelector('.update-toast--error')?.textContent).toBe('更新失败，请稍后重试重试');
    fireEvent.click(screen.getByText('重试'));
    expect(bridge.checks).toHaveLength(4);
  });

  it('an install that replies shows no installed toast', async () => {
    const { container } = render(<UpdateNotification />);
    act(() => vi.advanceTimersByTime(3000));
    await settle(lastCheck(), NEW);
    fireEvent.click(screen.getByText('立即更新'));
    await settle(bridge.installs[0], true);
    expect(container.innerHTML).toBe('');
    expect(screen.queryByText(/更新已安装/)).toBeNull();
  });

  it('outside the shell draws nothing and never checks; removed, it stops listening', () => {
    bridge.desktop = false;
    const outside = render(<UpdateNotification />);
    act(() => vi.advanceTimersByTime(5000));
    expect(outside.container.innerHTML).toBe('');
    expect(bridge.checks).toHaveLength(0);
    outside.unmount();

    bridge.desktop = true;
    const inside = render(<UpdateNotification />);
    expect(bridge.listeners.has('check-update')).toBe(true);
    inside.unmount();
    expect(bridge.listeners.has('check-update')).toBe(false);
    act(() => vi.advanceTimersByTime(5000));
    expect(bridge.checks).toHaveLength(0);
  });
});
