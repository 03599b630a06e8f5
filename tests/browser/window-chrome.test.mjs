// Splash, login, title bar and update banner in Chromium, with the fake shell where they need it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { emitShellEvent, fakeShellScript, shellCalls, waitForListener } from '../harness/fake-shell.mjs';
import { createWebService } from '../harness/web-service.mjs';

const MAC_AGENT = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const WINDOW_ANSWERS = {
  'plugin:window|minimize': null,
  'plugin:window|toggle_maximize': null,
  'plugin:window|is_maximized': false,
  'plugin:window|close': null,
};
const windowCalls = async (page) =>
  (await shellCalls(page)).filter((c) => c.cmd.startsWith('plugin:window|')).map((c) => c.cmd.slice('plugin:window|'.length));
const setAnswer = (page, cmd, value) => page.evaluate(([c, v]) => (window.__fakeShell.answers[c] = v), [cmd, value]);
const splashGone = (page) => page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 10000 });

describe('window chrome', { timeout: 180000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  it('the title bar on Linux: drag regions, buttons at the right that call the window commands', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell: { label: 'main', answers: WINDOW_ANSWERS } });
    try {
      const bar = page.locator('.desktop-titlebar');
      await bar.waitFor();
      const dragging = await page.$$eval('[data-pelkin-drag-region]', (els) => els.map((e) => e.className));
      assert.deepEqual(dragging, ['desktop-titlebar', 'desktop-titlebar__left', 'desktop-titlebar__brand', 'desktop-titlebar__center']);
      assert.equal(await page.locator('.traffic-lights').count(), 0);
      const buttons = bar.locator('.window-controls .window-control');
      assert.deepEqual(await buttons.evaluateAll((els) => els.map((e) => e.title)), ['最小化', '最大化', '关闭']);
      assert.equal(await page.locator('.desktop-titlebar__title').textContent(), 'Pelkin');

      await buttons.nth(0).click();
      await setAnswer(page, 'plugin:window|is_maximized', true);
      await buttons.nth(1).click();
      await page.locator('.window-control[title="还原"]').waitFor();
      await buttons.nth(2).click();
      await page.waitForFunction(() => window.__fakeShell.calls.some((c) => c.cmd === 'plugin:window|close'));
      // The first query is the bar's own, when it appears.
      assert.deepEqual(await windowCalls(page), ['is_maximized', 'minimize', 'toggle_maximize', 'is_maximized', 'close']);
      const labels = (await shellCalls(page)).filter((c) => c.cmd.startsWith('plugin:window|')).map((c) => c.args.label);
      assert.deepEqual([...new Set(labels)], ['main']);
    } finally {
      await page.close();
    }
  });

  it('the title bar on macOS: round buttons at the left, close first', async () => {
    const page = await suite.browser.newPage();
    try {
      await page.addInitScript((agent) => Object.defineProperty(navigator, 'userAgent', { get: () => agent }), MAC_AGENT);
      await page.addInitScript(fakeShellScript({ label: 'main', answers: WINDOW_ANSWERS }));
      await page.addInitScript((user) => {
        localStorage.setItem('pelkin_user', JSON.stringify(user));
        localStorage.setItem('pelkin_token', 'token');
      }, USER_A);
      await page.goto(suite.site.url);
      const lights = page.locator('.desktop-titlebar__left .traffic-lights .traffic-light');
      await lights.first().waitFor();
      assert.deepEqual(await lights.evaluateAll((els) => els.map((e) => e.title)), ['关闭', '最小化', '最大化']);
      assert.equal(await page.locator('.window-controls').count(), 0);
      await lights.nth(0).click();
      await page.waitForFunction(() => window.__fakeShell.calls.some((c) => c.cmd === 'plugin:window|close'));
    } finally {
      await page.close();
    }
  });

  it('the update banner reacts to check-update and shows its notes as text', async () => {
    const none = JSON.stringify({ available: false, current_version: '0.4.0' });
    const release = JSON.stringify({
      available: true,
      version: '0.5.0',
      current_version: '0.4.0',
      date: null,
      body: '<img src=x onerror="window.__injected=1">修复若干问题',
    });
    const shell = { label: 'main', answers: { check_for_updates: none, install_update: { error: '下载失败' } } };
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell });
    try {
      await waitForListener(page, 'check-update');
      await setAnswer(page, 'check_for_updates', release);
      await emitShellEvent(page, 'check-update', null);
      const banner = page.locator('.update-banner');
      await banner.waitFor();
      assert.equal(await banner.locator('.update-banner__title').textContent(), '发现新版本 v0.5.0');
      assert.equal(await banner.locator('.update-banner__body').textContent(), '<img src=x onerror="window.__injected=1">修复若干问题');
      assert.equal(await page.evaluate(() => window.__injected), undefined);

      await banner.getByText('稍后').click();
      await banner.waitFor({ state: 'detached' });
      await emitShellEvent(page, 'check-update', null);
      await banner.getByText('立即更新').click();
      await page.locator('.update-toast--error').getByText('更新失败，请稍后重试').waitFor();
      const checks = (await shellCalls(page, 'check_for_updates')).length;
      assert.ok(checks >= 2, `checks: ${checks}`);
    } finally {
      await page.close();
    }
  });

  it('in a browser: the splash lies over the sign-in, which posts to the web service', async () => {
    service.route('POST', '/api/auth/login', ({ body }) =>
      body.password === 'right'
        ? { json: { success: true, data: { accessToken: 'tok-1', user: USER_A } } }
        : { status: 401, json: { success: false, error: '邮箱或密码错误' } },
    );
    const page = await openApp(suite.browser, suite.site);
    try {
      await page.locator('.splash-screen .splash-canvas').waitFor();
      assert.equal(await page.locator('.desktop-titlebar, .update-banner, .update-toast').count(), 0);
      await splashGone(page);
      await page.getByLabel('邮箱').fill('a@example.test');
      await page.getByLabel('密码').fill('wrong');
      await page.locator('.login-submit').click();
      await page.locator('.login-error').getByText('邮箱或密码错误').waitFor();
      await page.getByLabel('密码').fill('right');
      await page.locator('.login-submit').click();
      await page.locator('.pelkin-app .pelkin-nav').waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkin_token')), 'tok-1');
      const posts = service.requests.filter((r) => r.path === '/api/auth/login');
      assert.deepEqual(posts.at(-1).body, { email: 'a@example.test', password: 'right' });
      assert.equal(posts.at(-1).headers['content-type'], 'application/json');
    } finally {
      await page.close();
    }
  });

  it('the login window: splash, then the demo entry hands over to main', async () => {
    const page = await openApp(suite.browser, suite.site, { shell: { label: 'login', answers: { transition_to_main: null } } });
    try {
      await page.locator('.pelkin-login-window .splash-screen').waitFor();
      await splashGone(page);
      await page.getByText('免登录直接体验 →').click();
      await page.waitForFunction(() => window.__fakeShell.calls.some((c) => c.cmd === 'transition_to_main'));
      const [call] = await shellCalls(page, 'transition_to_main');
      assert.equal(call.args.payload.token, 'guest-pass');
      assert.equal(call.args.payload.user.id, 'demo-user');
      assert.match(await page.evaluate(() => localStorage.getItem('pelkin_token')), /^guest-pass-\d+$/);
    } finally {
      await page.close();
    }
  });

  it('the login window: a hand-over that fails shows its failure and the form can go again', async () => {
    service.route('POST', '/api/auth/login', () => ({ json: { success: true, data: { accessToken: 'tok-1', user: USER_A } } }));
    const shell = { label: 'login', answers: { transition_to_main: { error: 'invalid args `payload` for command `transition_to_main`' } } };
    const page = await openApp(suite.browser, suite.site, { shell });
    try {
      await splashGone(page);
      await page.getByLabel('邮箱').fill('a@example.test');
      await page.getByLabel('密码').fill('pw');
      await page.locator('.login-submit').click();
      await page.locator('.login-error').getByText('进入主界面失败，请重试').waitFor();
      assert.equal(await page.locator('.login-submit').textContent(), '登 录');
      assert.equal(await page.locator('.login-submit').isDisabled(), false);

      await setAnswer(page, 'transition_to_main', null);
      await page.getByText('免登录直接体验 →').click();
      await page.waitForFunction(() => window.__fakeShell.calls.filter((c) => c.cmd === 'transition_to_main').length === 2);
      await page.locator('.login-error').waitFor({ state: 'detached' });
    } finally {
      await page.close();
    }
  });
});
