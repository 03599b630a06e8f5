// The page shell by window: sign-in restore, hand-over between users, the desktop bridge's chunks,
// system notifications and the desktop program's unreachable web service.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { assistantText, openApp, sendChat, signedIn, storedJson, USER_A, USER_B, waitReplyEnd } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { emitShellEvent, shellCalls, waitForListener } from '../harness/fake-shell.mjs';
import { startSite } from '../harness/site.mjs';
import { chunk, createWebService, done } from '../harness/web-service.mjs';

const BRIDGE_CHUNK = /^\/assets\/(core|event|window)-[\w-]+\.js$/;
const titles = (page) => page.locator('.conv-item__title').allTextContents();
const conv = (id, title) => ({ id, title, lastMessage: title, updatedAt: 1, messageCount: 2 });

describe('page shell', { timeout: 120000 }, () => {
  let bare;
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  before(async () => {
    // The desktop program's origin: only the page's own files, every other path the start page.
    bare = await startSite();
  });
  after(async () => {
    await bare?.close();
  });

  it('a plain browser never requests the bridge chunks; the shell loads all three', async () => {
    const plain = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    await plain.locator('.pelkin-nav').waitFor();
    assert.deepEqual(suite.site.served.filter((p) => BRIDGE_CHUNK.test(p)), []);
    await plain.close();

    const desktop = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell: { label: 'main' } });
    await desktop.locator('.pelkin-desktop .pelkin-nav').waitFor();
    const kinds = suite.site.served.filter((p) => BRIDGE_CHUNK.test(p)).map((p) => p.match(BRIDGE_CHUNK)[1]);
    assert.deepEqual([...new Set(kinds)].sort(), ['core', 'event', 'window']);
    await desktop.close();
  });

  // A stored user that no longer decodes signs out (both keys go); one without a token stays.
  for (const [name, userText, token, keysStay] of [
    ['a corrupt stored user', '{not json', 't', false],
    ['a stored user without an id', JSON.stringify({ ...USER_A, id: undefined }), 't', false],
    ['a stored list in place of a user', JSON.stringify([USER_A]), 't', false],
    ['a stored user without a token', JSON.stringify(USER_A), undefined, true],
  ]) {
    it(`${name} shows the sign-in in a browser`, async () => {
      const storage = token ? { pelkin_user: userText, pelkin_token: token } : { pelkin_user: userText };
      const page = await openApp(suite.browser, suite.site, { storage });
      try {
        await page.locator('.login-screen').waitFor({ state: 'attached' });
        assert.equal(await page.locator('.pelkin-app').count(), 0);
        const keys = await page.evaluate(() => [localStorage.getItem('pelkin_user'), localStorage.getItem('pelkin_token')]);
        assert.deepEqual(keys, [keysStay ? userText : null, null]);
      } finally {
        await page.close();
      }
    });
  }

  // Users from each place they enter, with fields of another type: the window opens with their
  // defaults, and so it does again from what was stored.
  const ODD_USERS = [
    ['a number as name', { ...USER_A, name: 42 }, { ...USER_A, name: '' }, 'U'],
    ['an object as avatar', { ...USER_A, avatar: { url: 'x' } }, USER_A, 'A'],
    ['text as usage and dates', { ...USER_A, usage: 'lots', createdAt: 'today' }, USER_A, 'A'],
  ];
  const openedAs = async (page, user, letter) => {
    await page.locator('.pelkin-app .conv-sidebar__user-avatar').waitFor();
    assert.equal(await page.locator('.conv-sidebar__user-avatar').textContent(), letter);
    assert.deepEqual(await storedJson(page, 'pelkin_user'), user);
    await page.reload();
    await page.locator('.pelkin-app .conv-sidebar__user-avatar').waitFor();
    assert.equal(await page.locator('.conv-sidebar__user-avatar').textContent(), letter);
  };

  for (const [name, sent, stored, letter] of ODD_USERS) {
    it(`a sign-in reply whose user has ${name} opens the window`, async () => {
      service.route('POST', '/api/auth/login', () => ({ json: { success: true, data: { accessToken: 'tok', user: sent } } }));
      const page = await openApp(suite.browser, suite.site);
      try {
        await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 10000 });
        await page.getByLabel('邮箱').fill('a@example.test');
        await page.getByLabel('密码').fill('pw');
        await page.locator('.login-submit').click();
        await openedAs(page, stored, letter);
      } finally {
        await page.close();
      }
    });

    it(`a hand-over whose user has ${name} opens the main window`, async () => {
      const page = await openApp(suite.browser, suite.site, { shell: { label: 'main' } });
      try {
        await waitForListener(page, 'login-success');
        await emitShellEvent(page, 'login-success', { token: 'tok', user: sent });
        await openedAs(page, stored, letter);
      } finally {
        await page.close();
      }
    });
  }

  it('a hand-over whose token is not text is ignored', async () => {
    const page = await openApp(suite.browser, suite.site, { shell: { label: 'main' } });
    try {
      await waitForListener(page, 'login-success');
      await emitShellEvent(page, 'login-success', { token: 5, user: USER_A });
      await page.waitForTimeout(200);
      assert.equal(await page.locator('.pelkin-main-loading').count(), 1);
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkin_user')), null);
    } finally {
      await page.close();
    }
  });

  it('a view that fails shows its error and a reopen button that loads it again; the rail still switches views', async () => {
    const WORK_CHUNK = /\/assets\/WorkPanel-[\w-]+\.js$/;
    let refused = 0;
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A),
      // The Work view's chunk cannot be loaded, as with a damaged install or a dropped connection.
      prepare: (p) => p.route(WORK_CHUNK, (route) => (refused++, route.abort())),
    });
    try {
      await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 20000 });
      await page.locator('.pelkin-nav__item[aria-label="Work"]').click();
      const failed = page.locator('.pelkin-view-wrapper .ui-boundary');
      await failed.waitFor();
      assert.equal(await failed.locator('.ui-boundary__box__title').textContent(), '「Work」出现错误');
      assert.equal(await failed.locator('.ui-boundary__box__text').textContent(), '这部分界面遇到了意外错误，窗口的其余部分仍可正常使用。');
      await failed.getByRole('button', { name: '重新打开' }).click();
      // A fresh load, refused again.
      for (let tries = 0; refused < 2 && tries < 100; tries++) await page.waitForTimeout(50);
      assert.equal(refused, 2);
      await failed.waitFor();
      // Once the chunk can be had, reopening brings the view.
      await page.unroute(WORK_CHUNK);
      await failed.getByRole('button', { name: '重新打开' }).click();
      await page.locator('.work-panel').waitFor();
      assert.equal(await page.locator('.ui-boundary').count(), 0);
      // The window around it goes on.
      await page.locator('.pelkin-nav__item[aria-label="对话"]').click();
      await page.locator('.chat-input').waitFor();
      assert.equal(await page.locator('.ui-boundary').count(), 0);
      await page.locator('.pelkin-nav__item[aria-label="图片生成"]').click();
      await page.locator('.pelkin-view-header__title', { hasText: 'AI 图片生成' }).waitFor();
    } finally {
      await page.close();
    }
  });

  it('the login window shows the sign-in and no application', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell: { label: 'login' } });
    try {
      await page.locator('.pelkin-login-window .login-screen').waitFor({ state: 'attached' });
      assert.equal(await page.locator('.pelkin-app').count(), 0);
    } finally {
      await page.close();
    }
  });

  for (const [name, listB, shown] of [
    ['user B with a stored list sees only it', [conv('conv-b', 'B talk')], ['B talk']],
    ['user B without a stored list sees none', null, []],
  ]) {
    it(`hand-over from A to B in the main window: ${name}`, async () => {
      const listA = [conv('conv-a', 'A talk')];
      const storage = signedIn(USER_A, { [`pelkin_conversations_${USER_A.id}`]: listA });
      if (listB) storage[`pelkin_conversations_${USER_B.id}`] = listB;
      const page = await openApp(suite.browser, suite.site, { storage, shell: { label: 'main' } });
      try {
        await page.getByText('A talk').waitFor();
        await waitForListener(page, 'login-success');
        await emitShellEvent(page, 'login-success', { token: 'token-b', user: USER_B });
        await page.waitForFunction(() => JSON.parse(localStorage.getItem('pelkin_user')).id === 'user-b');
        await page.waitForTimeout(200);
        assert.deepEqual(await titles(page), shown);
        assert.deepEqual(await storedJson(page, `pelkin_conversations_${USER_A.id}`), listA);
        assert.deepEqual(await storedJson(page, `pelkin_conversations_${USER_B.id}`), listB);
        assert.equal(await page.evaluate(() => localStorage.getItem('pelkin_token')), 'token-b');
      } finally {
        await page.close();
      }
    });
  }

  it('the main window without a stored sign-in waits for the hand-over', async () => {
    const page = await openApp(suite.browser, suite.site, { shell: { label: 'main' } });
    try {
      await page.locator('.pelkin-main-loading .app-loading__spinner').waitFor();
      await waitForListener(page, 'login-success');
      await emitShellEvent(page, 'login-success', { token: 'guest-pass', user: USER_B });
      await page.locator('.pelkin-app').waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem('pelkin_token')), 'guest-pass');
    } finally {
      await page.close();
    }
  });

  it('deleting the only conversation stays deleted after a restart', async () => {
    const storage = signedIn(USER_A, { [`pelkin_conversations_${USER_A.id}`]: [conv('conv-a', 'only')] });
    const page = await openApp(suite.browser, suite.site, { storage });
    try {
      // An item's actions show while the pointer is over it.
      await page.locator('.conv-item').hover();
      await page.locator('.conv-item__action--delete').click();
      assert.deepEqual(await storedJson(page, `pelkin_conversations_${USER_A.id}`), []);
      await page.reload();
      await page.locator('.pelkin-nav').waitFor();
      assert.deepEqual(await titles(page), []);
    } finally {
      await page.close();
    }
  });

  it('with the main window in the background, a send and its reply post system notifications', async () => {
    service.onChat((c) => (c.send(chunk('done now')), c.send(done())));
    const shell = { label: 'main', answers: { is_main_window_active: false, send_native_notification: null } };
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell });
    try {
      const message = '这是一条很长的消息，'.repeat(6);
      await sendChat(page, message);
      await waitReplyEnd(page);
      await page.waitForFunction(() => window.__fakeShell.calls.filter((c) => c.cmd === 'send_native_notification').length >= 2);
      const posted = (await shellCalls(page, 'send_native_notification')).map((c) => c.args);
      assert.deepEqual(posted, [
        { title: 'AI 思考中', body: message.slice(0, 40) },
        { title: '回复完成', body: 'done now' },
      ]);
    } finally {
      await page.close();
    }
  });

  it('with the main window in front, nothing is posted', async () => {
    service.onChat((c) => c.send(done('ok')));
    const shell = { label: 'main', answers: { is_main_window_active: true, send_native_notification: null } };
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), shell });
    try {
      await sendChat(page, 'hi');
      await waitReplyEnd(page);
      await page.waitForTimeout(200);
      assert.equal((await shellCalls(page, 'is_main_window_active')).length >= 2, true);
      assert.deepEqual(await shellCalls(page, 'send_native_notification'), []);
    } finally {
      await page.close();
    }
  });

  it('on an origin that serves only the page, the chat falls back to the fixed text', async () => {
    const page = await openApp(suite.browser, bare, { storage: signedIn(USER_A), shell: { label: 'main' } });
    try {
      await sendChat(page, 'hi');
      await waitReplyEnd(page);
      assert.equal(await assistantText(page).textContent(), 'AI 服务暂时不可用。\n\n你的消息："hi"\n\n请确保后端服务已启动。');
    } finally {
      await page.close();
    }
  });
});
