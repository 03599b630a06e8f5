import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SshHost } from '../../lib/native-records';
import { deferred, installFakeShell } from '../../lib/shell/fake-shell.test-support';
import { sampleInfo } from './fixtures';
import { SSHPanel } from './SSHPanel';

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

const HOST: SshHost = {
  id: 'ssh-1',
  name: 'web',
  host: '10.0.0.5',
  port: 22,
  username: 'root',
  auth_type: 'password',
  password: 'held-secret',
  private_key_path: null,
  group: null,
  color: 'not-a-colour',
};

const card = () => within(document.querySelector<HTMLElement>('[data-host-id="ssh-1"]')!);

// The card once the host list has arrived.
async function shownCard() {
  await screen.findByText(/^\d+\/\d+ 在线$/);
  await screen.findByText(HOST.name);
  return card();
}

afterEach(() => {
  delete window.__PELKIN_SHELL__;
  vi.restoreAllMocks();
});

describe('SSH view', () => {
  it('outside the shell shows the empty list', async () => {
    render(<SSHPanel />);
    expect(await screen.findByText('还没有远程设备')).toBeTruthy();
    expect(screen.getByText('0/0 在线')).toBeTruthy();
  });

  it('hosts with open native sessions show online and fetch their metrics', async () => {
    const shell = installFakeShell({
      ssh_list_hosts: () => [HOST, { ...HOST, id: 'ssh-2', name: 'db' }],
      ssh_all_status: () => [
        { id: 'ssh-1', connected: true, last_seen: null, last_error: null, system_info: null },
        { id: 'ssh-2', connected: false, last_seen: null, last_error: null, system_info: null },
      ],
      ssh_system_info: () => sampleInfo(),
    });
    render(<SSHPanel />);
    expect(await (await shownCard()).findByText('box')).toBeTruthy();
    expect(card().getByText('在线')).toBeTruthy();
    expect(screen.getByText('1/2 在线')).toBeTruthy();
    expect(shell.named('ssh_system_info')).toEqual([{ hostId: 'ssh-1' }]);
    // The stored colour is not "#rrggbb": the first palette colour is drawn.
    const avatar = document.querySelector<HTMLElement>('[data-host-id="ssh-1"] .ssh-card__avatar')!;
    expect(avatar.style.color).toBe('rgb(0, 122, 255)');
  });

  it('keeps one metrics request per host in flight however often rounds start', async () => {
    const pending = deferred<unknown>();
    const shell = installFakeShell({
      ssh_list_hosts: () => [HOST],
      ssh_all_status: () => [{ id: 'ssh-1', connected: true, last_seen: null, last_error: null, system_info: null }],
      ssh_system_info: () => pending.promise,
    });
    render(<SSHPanel />);
    await screen.findByText('1/1 在线');
    fireEvent.click(screen.getByTitle('刷新状态'));
    fireEvent.click(screen.getByTitle('刷新状态'));
    await flush();
    expect(shell.named('ssh_system_info')).toHaveLength(1);
    pending.resolve(sampleInfo());
    await flush();
    fireEvent.click(screen.getByTitle('刷新状态'));
    await flush();
    expect(shell.named('ssh_system_info')).toHaveLength(2);
  });

  it('a connect failure shows its text and leaves the host offline', async () => {
    installFakeShell({
      ssh_list_hosts: () => [HOST],
      ssh_all_status: () => [],
      ssh_connect: () => Promise.reject('密码认证失败: timeout'),
    });
    render(<SSHPanel />);
    fireEvent.click(await (await shownCard()).findByText('连接'));
    expect(await card().findByText('密码认证失败: timeout')).toBeTruthy();
    expect(card().getByText('离线')).toBeTruthy();
    expect(card().getByText('删除')).toBeTruthy();
  });

  it('connecting sends the held record, then fetches metrics at once', async () => {
    const connect = deferred<null>();
    const shell = installFakeShell({
      ssh_list_hosts: () => [HOST],
      ssh_all_status: () => [],
      ssh_connect: () => connect.promise,
      ssh_system_info: () => sampleInfo(),
    });
    render(<SSHPanel />);
    fireEvent.click(await (await shownCard()).findByText('连接'));
    const button = (await card().findAllByText('连接中...')).find((el) => el.tagName === 'BUTTON') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(shell.named('ssh_connect')).toEqual([{ host: HOST }]);
    connect.resolve(null);
    expect(await card().findByText('Debian GNU/Linux 12 (bookworm)')).toBeTruthy();
    expect(card().getByText('↓ — · ↑ —')).toBeTruthy();
    expect(card().queryByText('删除')).toBeNull();
  });

  it('saving an edited password host without retyping keeps its password', async () => {
    const shell = installFakeShell({ ssh_list_hosts: () => [HOST], ssh_all_status: () => [], ssh_save_host: () => null });
    render(<SSHPanel />);
    fireEvent.click(await (await shownCard()).findByText('编辑'));
    expect(screen.getByText('编辑设备')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('我的服务器'), { target: { value: 'web 2' } });
    fireEvent.click(screen.getByText('保存'));
    await flush();
    expect(shell.named('ssh_save_host')[0].host).toMatchObject({ id: 'ssh-1', name: 'web 2', password: 'held-secret' });
    expect(screen.queryByText('编辑设备')).toBeNull();
    expect(card().getByText('web 2')).toBeTruthy();
  });

  it('failed saves and deletes show their texts: on the card, and in the form, which stays open', async () => {
    installFakeShell({
      ssh_list_hosts: () => [HOST],
      ssh_all_status: () => [],
      ssh_save_host: () => Promise.reject('disk full'),
      ssh_delete_host: () => Promise.reject('busy'),
    });
    render(<SSHPanel />);
    fireEvent.click(await (await shownCard()).findByText('删除'));
    expect(await card().findByText('删除失败: busy')).toBeTruthy();
    expect(card().getByText('web')).toBeTruthy();
    fireEvent.click(card().getByText('编辑'));
    fireEvent.click(screen.getByText('保存'));
    expect((await screen.findByRole('alert')).textContent).toBe('保存失败: disk full');
    expect(screen.getByText('编辑设备')).toBeTruthy();
  });
});
