// The real program under Xvfb against a local OpenSSH server: connecting a saved host from the
// SSH view shows the server's fixture metrics on its card; once the server ends, the card shows
// the host offline.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, repoRoot, waitFor } from '../harness/desktop.mjs';
import { endProcess, freePort, processTree, tempDir } from '../harness/processes.mjs';

const SHOTS = process.env.PELKIN_SCREENSHOTS;  // a folder to keep the view's screenshots in, when set

const FIXTURES = path.join(repoRoot, 'native/tests/ssh/fixtures');
const USER = { id: 'user-e2e', email: 'e2e@example.test', name: 'E2E', avatar: null, role: 'user', plan: 'pro' };

// Starts the fixture server; it answers the metrics user's commands with fixed output.
async function startSshd() {
  const dir = tempDir('pelkin-sshd-');
  const port = await freePort();
  const out = execFileSync(path.join(FIXTURES, 'start_sshd.sh'), [dir, String(port)], { timeout: 30000 }).toString();
  const values = Object.fromEntries(out.trim().split('\n').map((line) => line.split(/=(.*)/s).slice(0, 2)));
  return { port, pid: Number(values.SSHD_PID), keys: values.SSHD_KEYS, user: values.SSHD_METRICS_USER };
}

// The text of the card's row or bar header named `label`.
const CARD_FIGURES = `
  const card = document.querySelector('.ssh-card[data-host-id="' + arguments[0] + '"]');
  if (!card) return null;
  const rows = [...card.querySelectorAll('.ssh-sys-row')].map((r) => [r.children[0].textContent, r.children[1].textContent]);
  const bars = [...card.querySelectorAll('.ssh-bar__header')].map((b) => [b.children[0].textContent, b.children[1].textContent]);
  const status = card.querySelector('.ssh-card__status');
  return {
    status: status.textContent,
    statusClass: status.className,
    error: card.querySelector('.ssh-card__error')?.textContent ?? null,
    buttons: [...card.querySelectorAll('.ssh-card__btn')].map((b) => b.textContent),
    figures: Object.fromEntries([...rows, ...bars]),
  };
`;

// The record the fixture server's "typical" answers give, in the record's field order.
const TYPICAL_INFO = {
  hostname: 'web-01', os: 'Debian GNU/Linux 12 (bookworm)', kernel: '6.1.0-18-amd64', uptime: '3 days, 4 hours, 5 minutes',
  cpu_model: 'Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz', cpu_cores: 8, cpu_usage: 12.5, mem_total: 8000000000,
  mem_used: 2000000000, mem_usage: 25, disk_total: 50000000000, disk_used: 21000000000, disk_usage: 42,
  swap_total: 1073741824, swap_used: 53687091, load_avg: [0.52, 0.58, 0.59], network_rx: 123456789,
  network_tx: 987654321, processes: 143, ip_address: '10.0.0.5', arch: 'x86_64',
};

describe('SSH view in the desktop program', { timeout: 180000 }, () => {
  let sshd;
  let app;
  let host;

  before(async () => {
    sshd = await startSshd();
    app = await launchPelkin();
  });
  after(async () => {
    await app?.stop();
    await endProcess(sshd?.pid);
  });

  it('connects a key host and shows the fixture metrics on its card', async () => {
    host = {
      id: 'ssh-e2e',
      name: 'fixture',
      host: '127.0.0.1',
      port: sshd.port,
      username: sshd.user,
      auth_type: 'key',
      private_key_path: path.join(sshd.keys, 'id_ed25519'),
      color: '#30d158',
    };
    await app.useWindow('main');
    assert.deepEqual(await app.invoke('ssh_save_host', { host }), { ok: true, value: null });
    // Signed in through the hand-over, so the main window is shown (a hidden one paints nothing).
    await app.handOver(USER);
    const click = (selector) =>
      app.driver.executeScript(`const el = document.querySelector(arguments[0]); if (el) el.click(); return !!el;`, selector);
    await waitFor('the navigation', () => click('.pelkin-nav__item[aria-label="SSH"]'));
    const connect = `.ssh-card[data-host-id="${host.id}"] .ssh-card__btn--connect`;
    await waitFor('the saved host card', () => click(connect));

    const card = await waitFor(
      'the fixture metrics',
      async () => {
        const shown = await app.driver.executeScript(CARD_FIGURES, host.id);
        return shown?.figures['主机名'] === 'web-01' ? shown : null;
      },
      { timeoutMs: 60000, intervalMs: 200 },
    );
    assert.equal(card.status, '在线');
    assert.deepEqual(card.figures, {
      系统: 'Debian GNU/Linux 12 (bookworm)',
      架构: 'x86_64 · 6.1.0-18-amd64',
      主机名: 'web-01',
      IP: '10.0.0.5',
      运行时间: '3 days, 4 hours, 5 minutes',
      进程数: '143',
      'CPU · 8 核': '12.5%',
      内存: '1.9 GB / 7.5 GB',
      磁盘: '19.6 GB / 46.6 GB',
      负载: '0.52 / 0.58 / 0.59',
      // Counters since boot: a rate needs a second poll.
      网络: '↓ — · ↑ —',
    });
    assert.equal(await app.driver.executeScript(`return document.querySelector('.ssh-toolbar__count').textContent`), '1/1 在线');
    if (SHOTS) await new Promise((r) => setTimeout(r, 1000));  // let the view paint before the shot
    if (SHOTS) fs.writeFileSync(path.join(SHOTS, 'ssh-online.png'), app.captureWindow('ssh-online', 'Pelkin'));
  });

  it('answers the host list and the system information as records in field order', async () => {
    const { id, name, port, username, auth_type, private_key_path, color } = host;
    const saved = [{ id, name, host: '127.0.0.1', port, username, auth_type, password: null, private_key_path, group: null, color }];
    assert.deepEqual(await app.invokeText('ssh_list_hosts'), { ok: true, text: JSON.stringify(saved) });
    assert.deepEqual(await app.invokeText('ssh_system_info', { hostId: host.id }), { ok: true, text: JSON.stringify(TYPICAL_INFO) });
  });

  it('shows the host offline once its server ends, without metrics, and drops the session', async () => {
    // The connection's own server processes outlive the listener: end each of them as well.
    const server = processTree(sshd.pid);
    assert.ok(server.length > 1, 'the connected session has server processes of its own');
    await Promise.all(server.map(({ pid }) => endProcess(pid)));

    // The next metric round (every 5 s) finds the connection closed at once; the keep-alive
    // (15 s, three misses) is what ends a silent one. Which of the two drops the session first
    // decides the text.
    const card = await waitFor(
      'the card to show the host offline',
      async () => {
        const shown = await app.driver.executeScript(CARD_FIGURES, host.id);
        return shown?.status === '离线' ? shown : null;
      },
      { timeoutMs: 20000, intervalMs: 100 },
    );
    assert.ok(['连接已断开，无法获取系统状态', '未连接到该主机'].includes(card.error), card.error);
    assert.equal(card.statusClass, 'ssh-card__status ssh-status--offline');
    assert.deepEqual(card.figures, {}, 'the metrics are gone');
    assert.deepEqual(card.buttons, ['连接', '编辑', '删除']);
    assert.equal(await app.driver.executeScript(`return document.querySelector('.ssh-toolbar__count').textContent`), '0/1 在线');
    if (SHOTS) await new Promise((r) => setTimeout(r, 1000));  // let the view paint before the shot
    if (SHOTS) fs.writeFileSync(path.join(SHOTS, 'ssh-offline.png'), app.captureWindow('ssh-offline', 'Pelkin'));

    assert.deepEqual(await app.invokeText('ssh_all_status'), {
      ok: true,
      text: JSON.stringify([{ id: host.id, connected: false, last_seen: null, last_error: null, system_info: null }]),
    });
    assert.deepEqual(await app.invoke('ssh_system_info', { hostId: host.id }), { ok: false, error: '未连接到该主机' });
  });
});
