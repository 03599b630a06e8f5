// The SSH view in Chromium against the fake shell: adding and testing a host, failed saves and
// deletes, connecting, the metric poll and its failures, and the terminal with a huge output.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { shellCalls } from '../harness/fake-shell.mjs';
import { SSH_HOST as HOST, SYSTEM_INFO as INFO } from '../harness/records.mjs';

const DEFAULTS = Object.fromEntries(
  Object.entries(INFO).map(([k, v]) => [k, typeof v === 'string' ? '' : Array.isArray(v) ? [0, 0, 0] : 0]),
);

const BASE_ANSWERS = {
  ssh_list_hosts: [HOST],
  ssh_all_status: [],
  ssh_save_host: null,
  ssh_connect: null,
  ssh_disconnect: null,
  ssh_system_info: INFO,
};

const card = (page, id = HOST.id) => page.locator(`.ssh-card[data-host-id="${id}"]`);
const rowValue = (page, label, id) =>
  card(page, id).locator('.ssh-sys-row', { has: page.locator('.ssh-sys-row__label', { hasText: label }) }).locator('.ssh-sys-row__value');

function setAnswer(page, cmd, value) {
  return page.evaluate(([c, v]) => (window.__fakeShell.answers[c] = v), [cmd, value]);
}

// The next calls of `cmd` wait until release(page, cmd, value).
function hold(page, cmd) {
  return page.evaluate((c) => {
    window.__held ??= {};
    window.__fakeShell.answers[c] = new Promise((resolve) => (window.__held[c] = resolve));
  }, cmd);
}

function release(page, cmd, value) {
  return page.evaluate(([c, v]) => window.__held[c](v), [cmd, value]);
}

async function waitCalls(page, cmd, count) {
  await page.waitForFunction(
    ([c, n]) => window.__fakeShell.calls.filter((call) => call.cmd === c).length >= n,
    [cmd, count],
    { timeout: 5000 },
  );
}

describe('SSH view', { timeout: 120000 }, () => {
  const suite = useSiteAndBrowser();

  async function openSsh(answers = {}, { clock = false } = {}) {
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A),
      shell: { label: 'main', answers: { ...BASE_ANSWERS, ...answers } },
      clock,
    });
    await page.locator('.pelkin-nav__item[aria-label="SSH"]').click();
    await page.locator('.ssh-toolbar__count').waitFor();
    return page;
  }

  async function connectHost(page) {
    await card(page).getByRole('button', { name: '连接' }).click();
    await rowValue(page, '主机名').filter({ hasText: 'box' }).waitFor();
  }

  it('adds a host after testing it, with the tested and saved records as typed', async () => {
    const page = await openSsh({ ssh_list_hosts: [], ssh_test_connection: '连接成功' });
    try {
      await page.getByText('还没有远程设备').waitFor();
      await page.getByRole('button', { name: '添加第一台设备' }).click();
      await page.getByPlaceholder('我的服务器').fill('  lab ');
      await page.locator('input[name="host"]').fill('127.0.0.1');
      await page.locator('input[name="port"]').fill('2222');
      await page.getByPlaceholder('输入密码').fill('secret');

      await page.getByRole('button', { name: '测试连接' }).click();
      await page.locator('.ssh-test-result--ok', { hasText: '连接成功' }).waitFor();
      const [tested] = await shellCalls(page, 'ssh_test_connection');
      assert.deepEqual(tested.args.host, {
        id: 'test',
        name: '  lab ',
        host: '127.0.0.1',
        port: 2222,
        username: 'root',
        auth_type: 'password',
        password: 'secret',
        color: '#007AFF',
      });

      await setAnswer(page, 'ssh_test_connection', { error: '密码认证失败: Access denied' });
      await page.getByRole('button', { name: '测试连接' }).click();
      await page.locator('.ssh-test-result--fail', { hasText: '失败: 密码认证失败: Access denied' }).waitFor();
      assert.equal(await page.locator('.ssh-test-result').count(), 1);

      await page.getByRole('button', { name: '保存' }).click();
      await page.locator('.ssh-modal').waitFor({ state: 'detached' });
      const [saved] = await shellCalls(page, 'ssh_save_host');
      assert.match(saved.args.host.id, /^ssh-\d+-[0-9a-z]{1,6}$/);
      assert.equal(saved.args.host.name, 'lab');
      const added = card(page, saved.args.host.id);
      await added.getByText('root@127.0.0.1:2222').waitFor();
      assert.equal(await added.locator('.ssh-card__status').textContent(), '离线');
      assert.equal(await added.locator('.ssh-card__hint').textContent(), '密码认证 · 点击连接查看系统状态');
      assert.equal(await page.locator('.ssh-toolbar__count').textContent(), '0/1 在线');
    } finally {
      await page.close();
    }
  });

  it('a disabled "保存" names the missing field; failed saves and deletes show their texts', async () => {
    const page = await openSsh({
      ssh_save_host: { error: '保存主机失败: 磁盘已满' },
      ssh_delete_host: { error: '删除主机失败: 文件只读' },
    });
    try {
      await card(page).getByRole('button', { name: '删除' }).click();
      await card(page).locator('.ssh-card__error', { hasText: '删除失败: 删除主机失败: 文件只读' }).waitFor();
      assert.equal(await card(page).count(), 1);

      await page.getByRole('button', { name: '添加设备' }).click();
      const save = page.getByRole('button', { name: '保存' });
      const hint = page.locator('.ssh-form-hint');
      // After each field is filled: the field still missing, by the disabled button and its hint.
      for (const [field, value, missing] of [
        [null, null, '请填写设备名称'],
        ['[placeholder="我的服务器"]', 'lab', '请填写主机地址'],
        ['input[name="host"]', '10.0.0.7', null],
        ['[placeholder="root"]', '  ', '请填写用户名'],
        ['[placeholder="root"]', 'admin', null],
      ]) {
        if (field) await page.locator(field).fill(value);
        assert.equal(await save.isDisabled(), missing !== null, `${value}`);
        assert.equal(await save.getAttribute('title'), missing);
        assert.deepEqual(await hint.allTextContents(), missing ? [missing] : []);
      }

      await save.click();
      await page.getByRole('alert').filter({ hasText: '保存失败: 保存主机失败: 磁盘已满' }).waitFor();
      assert.equal(await page.locator('.ssh-modal__title').textContent(), '添加远程设备');
      assert.equal(await save.isEnabled(), true);
      assert.equal(await page.locator('.ssh-card').count(), 1);
    } finally {
      await page.close();
    }
  });

  it('connects, shows the metrics and the network rate from the second poll on', async () => {
    const page = await openSsh({}, { clock: true });
    try {
      // Time stands still between the polls' answers except for the 5 s the test moves it on.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 2000));
      await connectHost(page);
      const [connected] = await shellCalls(page, 'ssh_connect');
      assert.deepEqual(connected.args, { host: HOST });
      assert.equal(await card(page).locator('.ssh-card__status').textContent(), '在线');
      assert.equal(await page.locator('.ssh-toolbar__count').textContent(), '1/1 在线');
      assert.equal(await rowValue(page, '架构').textContent(), 'x86_64 · 6.1.0-18-amd64');
      assert.equal(await rowValue(page, '负载').textContent(), '0.52 / 0.58 / 0.59');
      assert.deepEqual(await card(page).locator('.ssh-bar__header').allTextContents(), [
        'CPU · 4 核12.3%',
        '内存2.0 GB / 8.0 GB',
        '磁盘40.0 GB / 100.0 GB',
      ]);
      assert.equal(await rowValue(page, '网络').textContent(), '↓ — · ↑ —');
      assert.deepEqual(
        (await card(page).getByRole('button').allTextContents()).map((t) => t.trim()),
        ['终端', '断开', '编辑'],
      );

      await setAnswer(page, 'ssh_system_info', { ...INFO, network_rx: INFO.network_rx + 5 * 2048, network_tx: INFO.network_tx + 2500 });
      await page.clock.runFor(5000);
      await rowValue(page, '网络').filter({ hasText: '↓ 2.0 KB/s · ↑ 500 B' }).waitFor();
    } finally {
      await page.close();
    }
  });

  it('a failed poll turns its card offline: an error, or a record of defaults', async () => {
    const other = { ...HOST, id: 'ssh-2', name: 'db' };
    const page = await openSsh(
      {
        ssh_list_hosts: [HOST, other],
        ssh_all_status: [HOST, other].map(({ id }) => ({ id, connected: true, last_seen: null, last_error: null, system_info: null })),
      },
      { clock: true },
    );
    try {
      await rowValue(page, '主机名', 'ssh-2').filter({ hasText: 'box' }).waitFor();
      assert.equal(await page.locator('.ssh-toolbar__count').textContent(), '2/2 在线');
      await page.evaluate((defaults) => {
        window.__fakeShell.invokeReal ??= window.__PELKIN_SHELL__.invoke;
        window.__PELKIN_SHELL__.invoke = async (cmd, args) => {
          if (cmd !== 'ssh_system_info') return window.__fakeShell.invokeReal(cmd, args);
          if (args.hostId === 'ssh-1') throw '未连接到该主机';
          return defaults;
        };
      }, DEFAULTS);
      await page.clock.runFor(5000);
      await card(page).locator('.ssh-card__error', { hasText: '未连接到该主机' }).waitFor();
      await card(page, 'ssh-2').locator('.ssh-card__error', { hasText: '连接已断开，无法获取系统状态' }).waitFor();
      for (const id of ['ssh-1', 'ssh-2']) {
        assert.equal(await card(page, id).locator('.ssh-card__status').textContent(), '离线');
        assert.equal(await card(page, id).locator('.ssh-sys-row').count(), 0);
        assert.deepEqual(
          (await card(page, id).getByRole('button').allTextContents()).map((t) => t.trim()),
          ['连接', '编辑', '删除'],
        );
      }
      assert.equal(await page.locator('.ssh-toolbar__count').textContent(), '0/2 在线');
    } finally {
      await page.close();
    }
  });

  it('a poll answer that arrives after "断开" is dropped', async () => {
    const page = await openSsh({}, { clock: true });
    try {
      await connectHost(page);
      await hold(page, 'ssh_system_info');
      await page.clock.runFor(5000);
      await waitCalls(page, 'ssh_system_info', 2);
      await card(page).getByRole('button', { name: '断开' }).click();
      await card(page).locator('.ssh-status--offline').waitFor();
      assert.deepEqual((await shellCalls(page, 'ssh_disconnect')).map((c) => c.args), [{ hostId: HOST.id }]);

      await release(page, 'ssh_system_info', { ...INFO, hostname: 'late' });
      await sleep(300);
      assert.equal(await card(page).locator('.ssh-card__status').textContent(), '离线');
      assert.equal(await card(page).locator('.ssh-sys-row').count(), 0);
      assert.equal(await card(page).locator('.ssh-card__error').count(), 0);
      // No further rounds for an offline host.
      await page.clock.runFor(10000);
      assert.equal((await shellCalls(page, 'ssh_system_info')).length, 2);
    } finally {
      await page.close();
    }
  });

  it('the terminal appends each command and its output lines', async () => {
    const page = await openSsh();
    try {
      await connectHost(page);
      await card(page).getByRole('button', { name: '终端' }).click();
      const input = page.getByPlaceholder('输入命令...');
      await page.locator('.ssh-terminal__input:focus').waitFor();
      assert.equal(await page.locator('.ssh-terminal__title').textContent(), 'web — root@10.0.0.5');
      const lines = () => page.locator('.ssh-terminal__line').allTextContents();

      await hold(page, 'ssh_exec');
      await input.fill('  ls /  ');
      await input.press('Enter');
      await page.locator('.ssh-terminal__line--running', { hasText: '执行中...' }).waitFor();
      assert.equal(await input.inputValue(), '');
      assert.equal(await page.getByRole('button', { name: '执行' }).isDisabled(), true);
      await release(page, 'ssh_exec', 'bin\nboot\n\netc');
      await page.locator('.ssh-terminal__line--running').waitFor({ state: 'detached' });

      await setAnswer(page, 'ssh_exec', '');
      await input.fill('true');
      await page.getByRole('button', { name: '执行' }).click();
      await page.getByText('(无输出)').waitFor();

      await setAnswer(page, 'ssh_exec', { error: '执行命令失败: channel closed' });
      await input.fill('whoami');
      await input.press('Enter');
      await page.getByText('错误: 执行命令失败: channel closed').waitFor();
      // A reply that is not text is a failure, not an output.
      await setAnswer(page, 'ssh_exec', 42);
      await input.fill('date');
      await input.press('Enter');
      await page.getByText('错误: 解析响应失败（ssh_exec）: value: expected text').waitFor();
      // Blank input runs nothing.
      await input.fill('   ');
      await input.press('Enter');

      const blank = '\u00a0';
      assert.deepEqual(await lines(), [
        '已连接到 root@10.0.0.5:22', blank,
        '$ ls /', 'bin', 'boot', blank, 'etc', blank,
        '$ true', '(无输出)', blank,
        '$ whoami', '错误: 执行命令失败: channel closed', blank,
        '$ date', '错误: 解析响应失败（ssh_exec）: value: expected text', blank,
      ]);
      assert.deepEqual((await shellCalls(page, 'ssh_exec')).map((c) => c.args), [
        { hostId: HOST.id, command: 'ls /' },
        { hostId: HOST.id, command: 'true' },
        { hostId: HOST.id, command: 'whoami' },
        { hostId: HOST.id, command: 'date' },
      ]);
      // A click on the backdrop (below the title bar, which stays on top) closes the terminal.
      const backdrop = await page.locator('.ssh-terminal-overlay').boundingBox();
      await page.locator('.ssh-terminal-overlay').click({ position: { x: 5, y: backdrop.height - 5 } });
      await page.locator('.ssh-terminal').waitFor({ state: 'detached' });
    } finally {
      await page.close();
    }
  });
  it('a line of 200 MB shows its first 10,000 characters and how many were left out', async () => {
    const page = await openSsh();
    try {
      await connectHost(page);
      await card(page).getByRole('button', { name: '终端' }).click();
      await page.evaluate(() => (window.__fakeShell.answers.ssh_exec = `${'x'.repeat(200_000_000)}\nend`));
      const input = page.getByPlaceholder('输入命令...');
      await input.fill('cat big');
      await input.press('Enter');
      const lines = page.locator('.ssh-terminal__line');
      await lines.filter({ hasText: 'end' }).waitFor({ timeout: 20000 });
      const [long, ...rest] = (await lines.allTextContents()).slice(-3);
      assert.equal(long, `${'x'.repeat(10_000)} … 此行已省略 199,990,000 个字符 …`);
      assert.deepEqual(rest, ['end', '\u00a0']);
    } finally {
      await page.close();
    }
  });

  it('an output beyond the total of characters shows where its lines were left out, below its command', async () => {
    const page = await openSsh();
    try {
      await connectHost(page);
      await card(page).getByRole('button', { name: '终端' }).click();
      // 300 lines of 9,995 characters: the newest 200 fill the 2,000,000 kept but for 1,000, so
      // the lines before the output stay.
      await page.evaluate(() => {
        window.__fakeShell.answers.ssh_exec = Array.from({ length: 300 }, (_, i) => String(i).padEnd(9_995, '.')).join('\n');
      });
      const input = page.getByPlaceholder('输入命令...');
      await input.fill('cat wide');
      await input.press('Enter');
      const lines = page.locator('.ssh-terminal__line');
      await lines.filter({ hasText: /^299\./ }).waitFor({ timeout: 20000 });
      await page.locator('.ssh-terminal__body').evaluate((el) => (el.scrollTop = 0));
      await lines.filter({ hasText: '已连接到' }).waitFor();
      const [opening, blank, command, mark, first] = await lines.allTextContents();
      assert.deepEqual([opening, blank, command, mark], ['已连接到 root@10.0.0.5:22', '\u00a0', '$ cat wide', '… 已省略较早的 100 行输出 …']);
      assert.equal(first, '100'.padEnd(9_995, '.'));
      assert.equal(await page.locator('.ssh-terminal__line--left-out').textContent(), '… 已省略较早的 100 行输出 …');
      assert.equal(await page.locator('.ssh-terminal__dropped').count(), 0);
    } finally {
      await page.close();
    }
  });

  it('a huge output keeps the terminal bounded: its newest lines, how many were left out, few elements', async () => {
    const page = await openSsh();
    try {
      await connectHost(page);
      await card(page).getByRole('button', { name: '终端' }).click();
      // Four million lines (8 MB), as `yes` gives, with the last three told apart; made in the page.
      await page.evaluate(() => (window.__fakeShell.answers.ssh_exec = 'y\n'.repeat(3_999_997) + 'end 1\nend 2\nend 3'));
      const input = page.getByPlaceholder('输入命令...');
      await input.fill('yes');
      await input.press('Enter');
      const body = page.locator('.ssh-terminal__body');
      const lines = page.locator('.ssh-terminal__line');
      await lines.filter({ hasText: 'end 3' }).waitFor({ timeout: 20000 });

      // The lines kept are the newest 5000: the opening lines and "$ yes" went first.
      const dropped = page.locator('.ssh-terminal__dropped');
      assert.equal(await dropped.textContent(), '… 已省略较早的 3,995,004 行输出 …');
      assert.deepEqual((await lines.allTextContents()).slice(-4), ['end 1', 'end 2', 'end 3', '\u00a0']);
      // Only the lines in view and a margin are elements, wherever the body stands.
      const count = () => {
        const el = document.querySelector('.ssh-terminal__body');
        const box = el.getBoundingClientRect();
        const all = [...el.querySelectorAll('.ssh-terminal__line')];
        const visible = all.filter((line) => {
          const r = line.getBoundingClientRect();
          return r.bottom > box.top && r.top < box.bottom;
        });
        return { elements: all.length, shown: visible.length };
      };
      for (const place of ['end', 'middle', 'top']) {
        await body.evaluate((el, at) => {
          el.scrollTop = at === 'top' ? 0 : at === 'middle' ? el.scrollHeight / 2 : el.scrollHeight;
        }, place);
        await page.waitForFunction(`(${count})().shown >= 10`);
        const { elements } = await page.evaluate(count);
        assert.ok(elements < 200, `${place}: ${elements} line elements`);
      }
      assert.equal(await dropped.isVisible(), true);

      // The page still answers: the next command runs and the body follows it to the end.
      await page.evaluate(() => (window.__fakeShell.answers.ssh_exec = 'ok'));
      await input.fill('echo ok');
      await input.press('Enter');
      await dropped.filter({ hasText: '3,995,007' }).waitFor();
      assert.deepEqual((await lines.allTextContents()).slice(-3), ['$ echo ok', 'ok', '\u00a0']);
      const bottom = await body.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
      assert.ok(bottom < 2, `${bottom} px below the end`);
    } finally {
      await page.close();
    }
  });
});
