// The desktop shell under Xvfb on a private session bus: tray item, global
// shortcut, close-to-tray, notifications, login hand-over and window state.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, makeHome, waitFor } from '../harness/desktop.mjs';
import {
  busCall, grabShortcut, pressKeys, startNotificationServer, startWatcher, xdotool,
} from '../harness/desktop_services.mjs';
import { startXvfb } from '../harness/xvfb.mjs';

const CLOSE_TO_TRAY_BODY = 'Pelkin 已最小化到后台，点击托盘图标或按 Super+Shift+A 唤醒';
const SHORTCUT_LINE = '[Pelkin] 注册全局快捷键失败: ';
const TRAY_LINE = '[Pelkin] 托盘创建失败（不影响启动）: ';
const ITEM = '/StatusNotifierItem';
const MENU = '/MenuBar';

function mainWindow(app) {
  return app.xWindows().find((w) => w.title === 'Pelkin');
}

function mainState(app) {
  const main = mainWindow(app);
  return main ? app.mapState(main.id) : 'none';
}

function waitMain(app, state) {
  return waitFor(`main ${state}`, () => mainState(app) === state, { timeoutMs: 10000 });
}

async function loginReady(app) {
  await app.useWindow('login');
  await waitFor('login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
}

// The tray item's bus name, as it registered with the watcher.
async function trayItem(watcher) {
  return (await watcher.waitFor('tray item registration', (r) => r.service)).service;
}

// Menu item ids by label, from the item's dbusmenu layout.
function menuIds(service) {
  const layout = busCall(service, MENU, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '@as []');
  const ids = {};
  for (const m of layout.matchAll(/\((\d+), \{([^}]*)\}/g)) {
    const label = m[2].match(/'label': <'([^']*)'>/)?.[1];
    const separator = /'type': <'separator'>/.test(m[2]);
    if (label) ids[label] = Number(m[1]);
    else if (separator) ids['-'] = ids['-'] ?? [];
  }
  return { ids, layout };
}

function chooseMenuItem(service, id) {
  busCall(service, MENU, 'com.canonical.dbusmenu.Event', String(id), 'clicked', '<"">', '0');
}

describe('tray, shortcut, close-to-tray and notifications', () => {
  let app;
  let watcher;
  let notifier;
  let item;
  before(async () => {
    watcher = await startWatcher();
    notifier = await startNotificationServer();
    app = await launchPelkin();
    item = await trayItem(watcher);
    await loginReady(app);
  });
  after(async () => {
    await app?.stop();
    await watcher?.stop();
    await notifier?.stop();
  });

  it('registers a tray item with its tooltip and the four-entry menu, and no diagnostic line', () => {
    const tooltip = busCall(item, ITEM, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'ToolTip');
    assert.match(tooltip, /'Pelkin — 珀岚智能'/);
    const menu = busCall(item, ITEM, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu');
    assert.match(menu, /objectpath '\/MenuBar'/);
    const pixmaps = busCall(item, ITEM, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'IconPixmap');
    assert.match(pixmaps, /\(22, 22, /);
    const { layout } = menuIds(item);
    const entries = [...layout.matchAll(/'label': <'([^']*)'>|'type': <'separator'>/g)].map((m) => m[1] ?? '-');
    assert.deepEqual(entries, ['显示 Pelkin', '检查更新…', '-', '退出 Pelkin']);
    assert.equal(app.stderr().includes('[Pelkin]'), false, app.stderr());
  });

  it('toggles main with a left click (Activate) and with Super+Shift+A', async () => {
    assert.equal(mainState(app), 'none', 'main is created hidden');
    busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
    await waitMain(app, 'IsViewable');
    busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
    await waitMain(app, 'IsUnMapped');
    busCall(item, ITEM, 'org.kde.StatusNotifierItem.SecondaryActivate', '0', '0');
    pressKeys(app.display, 'super+shift+a');
    await waitMain(app, 'IsViewable');
    pressKeys(app.display, 'super+shift+a');
    await waitMain(app, 'IsUnMapped');
  });

  it('answers is_main_window_active: hidden false, shown and focused true, another window in front false', async () => {
    await app.useWindow('login');
    assert.deepEqual(await app.invoke('is_main_window_active'), { ok: true, value: false });
    busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
    await waitMain(app, 'IsViewable');
    await waitFor('main focused', async () => (await app.invoke('is_main_window_active')).value === true);
    const login = app.xWindows().find((w) => w.title === 'Pelkin Login');
    xdotool(app.display, 'windowfocus', '--sync', login.id);
    await waitFor('main not focused', async () => (await app.invoke('is_main_window_active')).value === false);
  });

  it('hides main on a close request and posts the close-to-tray notification', async () => {
    assert.equal(mainState(app), 'IsViewable');
    await app.useWindow('main');
    assert.deepEqual(await app.invoke('plugin:window|close'), { ok: true, value: null });
    await waitMain(app, 'IsUnMapped');
    const note = await notifier.waitFor('close-to-tray notification', (r) => r.summary === 'Pelkin');
    assert.equal(note.body, CLOSE_TO_TRAY_BODY);
    assert.equal(note.app_name, 'Pelkin');
    assert.deepEqual(note.actions, []);
    assert.ok(app.alive());
  });

  it('posts send_native_notification with the body escaped, and rejects a missing title first', async () => {
    await app.useWindow('login');
    assert.deepEqual(await app.invoke('send_native_notification', { title: '回复完成', body: '<b>1 & 2</b>' }),
      { ok: true, value: null });
    const note = await notifier.waitFor('page notification', (r) => r.summary === '回复完成');
    assert.equal(note.body, '&lt;b&gt;1 &amp; 2&lt;/b&gt;');
    assert.deepEqual(await app.invoke('send_native_notification', {}), {
      ok: false, error: 'command send_native_notification missing required key title',
    });
  });

  it('menu: check_update emits check-update to the pages and shows main; show shows main', async () => {
    const { ids } = menuIds(item);
    await app.useWindow('main');
    await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const shell = window.__PELKIN_SHELL__;
      const id = shell.registerHandler((event, payload) => { window.__checkUpdate = { event, payload }; });
      shell.invoke('plugin:event|listen', { event: 'check-update', handler: id }).then(done);
    `);
    assert.equal(mainState(app), 'IsUnMapped');
    chooseMenuItem(item, ids['检查更新…']);
    await waitMain(app, 'IsViewable');
    const got = await waitFor('check-update in main', () => app.driver.executeScript('return window.__checkUpdate'));
    assert.deepEqual(got, { event: 'check-update', payload: null });
    busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
    await waitMain(app, 'IsUnMapped');
    chooseMenuItem(item, ids['显示 Pelkin']);
    await waitMain(app, 'IsViewable');
  });

  it('turns confirm into a native dialog that answers with a promise, and keeps shell open and fs in scope', async () => {
    await app.useWindow('login');
    const ours = () => execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: app.display } })
      .toString().split('\n').filter((l) => l.includes('("pelkin" "Pelkin")')).map((l) => l.trim().split(' ')[0]);
    const before = ours();
    await app.driver.executeScript('window.__answer = null; window.confirm("继续?").then((v) => { window.__answer = v; });');
    const dialog = await waitFor('message dialog', () => ours().find((id) => !before.includes(id)));
    xdotool(app.display, 'windowfocus', '--sync', dialog);
    xdotool(app.display, 'key', 'Return');
    assert.equal(await waitFor('confirm answer', () => app.driver.executeScript('return window.__answer')), true);
    assert.deepEqual(await app.invoke('plugin:shell|open', { path: 'file:///etc/passwd' }), {
      ok: false, error: 'only http, https, mailto and tel addresses may be opened',
    });
    assert.deepEqual(await app.invoke('plugin:fs|read_text_file', { path: '/etc/hostname' }), {
      ok: false, error: 'forbidden path: /etc/hostname',
    });
  });

  it('menu: quit ends the program with status 0 and writes the window state', async () => {
    chooseMenuItem(item, menuIds(item).ids['退出 Pelkin']);
    assert.equal(await app.exitStatus(), 0);
    const saved = JSON.parse(fs.readFileSync(path.join(app.home.env.XDG_CONFIG_HOME, 'com.pelkin.app/.window-state.json'), 'utf8'));
    assert.deepEqual(Object.keys(saved).sort(), ['login', 'main']);
    assert.deepEqual(Object.keys(saved.main), ['width', 'height', 'x', 'y', 'maximized', 'visible', 'decorated', 'fullscreen']);
    assert.equal(saved.main.visible, true);
    assert.equal(saved.main.decorated, false);
    assert.deepEqual([saved.login.width, saved.login.height], [420, 600]);
  });
});

describe('login window and hand-over', () => {
  let watcher;
  before(async () => { watcher = await startWatcher(); });
  after(async () => watcher?.stop());

  it('ends the program with status 0 when login is closed', async () => {
    const app = await launchPelkin();
    try {
      await loginReady(app);
      await app.invoke('plugin:window|close').catch(() => {});
      assert.equal(await app.exitStatus(), 0);
    } finally {
      await app.stop();
    }
  });

  it('hands over to main: login-success with token and user only, main shown, login gone, program running', async () => {
    const app = await launchPelkin();
    try {
      await loginReady(app);
      await app.useWindow('main');
      await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const shell = window.__PELKIN_SHELL__;
        const id = shell.registerHandler((event, payload) => { window.__login = payload; });
        shell.invoke('plugin:event|listen', { event: 'login-success', handler: id }).then(done);
      `);
      await app.useWindow('login');
      assert.deepEqual(await app.invoke('transition_to_main', { payload: { token: 't' } }), {
        ok: false, error: 'invalid args `payload` for command `transition_to_main`: missing field `user`',
      });
      assert.equal(mainState(app), 'none');
      const user = { id: 7, name: '张三', tags: [null] };
      // The answer arrives after "login" is gone, so its page cannot take it.
      app.invoke('transition_to_main', { payload: { user, extra: 1, token: 'tok' } }).catch(() => {});
      await waitMain(app, 'IsViewable');
      await waitFor('login gone', () => !app.xWindows().some((w) => w.title === 'Pelkin Login'));
      await waitFor('one window left', async () => (await app.driver.getAllWindowHandles()).length === 1);
      await app.useWindow('main');
      assert.deepEqual(await app.driver.executeScript('return window.__login'), { token: 'tok', user });
      const main = app.geometry(mainWindow(app).id);
      assert.deepEqual([main.width, main.height, main.x, main.y], [1280, 800, 320, 140], 'centred');
      assert.deepEqual(await app.invoke('is_main_window_active'), { ok: true, value: true });
      await new Promise((r) => setTimeout(r, 500));
      assert.ok(app.alive());
      // After the hand-over, closing main still only hides it.
      await app.invoke('plugin:window|close');
      await waitMain(app, 'IsUnMapped');
      assert.ok(app.alive());
    } finally {
      await app.stop();
    }
  });
});

describe('start-up without a tray host or with the shortcut taken', () => {
  let xvfb;
  let grabber;
  before(async () => {
    xvfb = await startXvfb();
    grabber = await grabShortcut(xvfb.display, '<Super><Shift>A');
  });
  after(async () => {
    await grabber?.stop();
    await xvfb?.stop();
  });

  it('with the shortcut taken: writes the shortcut line, and the tray still toggles main', async () => {
    const watcher = await startWatcher();
    const app = await launchPelkin({ display: xvfb.display });
    try {
      const item = await trayItem(watcher);
      await loginReady(app);
      const lines = app.stderr().split('\n').filter((l) => l.startsWith('[Pelkin]'));
      assert.equal(lines.length, 1, app.stderr());
      assert.ok(lines[0].startsWith(`${SHORTCUT_LINE}Super+Shift+A `), lines[0]);
      busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
      await waitMain(app, 'IsViewable');
    } finally {
      await app.stop();
      await watcher.stop();
    }
  });

  it('with no watcher either: writes both lines, starts, and closing main minimises instead of hiding it', async () => {
    const notifier = await startNotificationServer();
    const app = await launchPelkin({ display: xvfb.display });
    try {
      await loginReady(app);
      const lines = app.stderr().split('\n').filter((l) => l.startsWith('[Pelkin]'));
      assert.equal(lines.length, 2, app.stderr());
      assert.ok(lines[0].startsWith(SHORTCUT_LINE));
      assert.ok(lines[1].startsWith(TRAY_LINE), lines[1]);
      assert.match(lines[1], /org\.kde\.StatusNotifierWatcher/);
      assert.deepEqual(await app.invoke('show_window'), { ok: true, value: null });
      await waitMain(app, 'IsViewable');
      await app.useWindow('main');
      await app.invoke('plugin:window|close');
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(mainState(app), 'IsViewable', 'no window manager here, so the minimise leaves it mapped');
      assert.equal(notifier.records.filter((r) => r.summary).length, 0, 'no close-to-tray notification');
      assert.ok(app.alive());
    } finally {
      await app.stop();
      await notifier.stop();
    }
  });
});

describe('window state', () => {
  it('restores saved geometry but not an off-monitor position, never shows main at start, and saves moves', async () => {
    const home = makeHome();
    const dir = path.join(home.env.XDG_CONFIG_HOME, 'com.pelkin.app');
    fs.mkdirSync(dir, { recursive: true });
    const state = (fields) => ({ maximized: false, visible: true, decorated: false, fullscreen: false, ...fields });
    fs.writeFileSync(path.join(dir, '.window-state.json'), JSON.stringify({
      main: state({ width: 1000, height: 700, x: 100, y: 50 }),
      login: state({ width: 420, height: 600, x: 5000, y: -3000 }),
    }));
    const watcher = await startWatcher();
    const app = await launchPelkin({ home });
    try {
      const item = await trayItem(watcher);
      await loginReady(app);
      const login = app.geometry(app.xWindows().find((w) => w.title === 'Pelkin Login').id);
      assert.deepEqual([login.x, login.y], [750, 240], 'off-monitor position ignored, centred instead');
      assert.equal(mainState(app), 'none', 'a saved visible main is not shown before sign-in');
      busCall(item, ITEM, 'org.kde.StatusNotifierItem.Activate', '0', '0');
      await waitMain(app, 'IsViewable');
      const main = mainWindow(app);
      assert.deepEqual(app.geometry(main.id), { x: 100, y: 50, width: 1000, height: 700 });
      xdotool(app.display, 'windowmove', '--sync', main.id, '200', '120');
      await waitFor('moved', () => app.geometry(main.id).x === 200);
      await app.useWindow('login');
      assert.deepEqual(await app.invoke('plugin:window-state|filename'), { ok: true, value: '.window-state.json' });
      assert.deepEqual(await app.invoke('plugin:window-state|save_window_state', { flags: 63 }), { ok: true, value: null });
      const saved = JSON.parse(fs.readFileSync(path.join(dir, '.window-state.json'), 'utf8'));
      assert.deepEqual(saved.main, state({ width: 1000, height: 700, x: 200, y: 120 }));
      assert.deepEqual([saved.login.x, saved.login.y], [750, 240]);
      assert.deepEqual(fs.readdirSync(dir), ['.window-state.json'], 'no temporary file left');
      assert.deepEqual(await app.invoke('plugin:window-state|save_window_state', { flags: 1.5 }), {
        ok: false,
        error: 'invalid args `flags` for command `plugin:window-state|save_window_state`: invalid type: floating point `1.5`, expected u32',
      });
      assert.deepEqual(await app.invoke('plugin:window-state|restore_state', { label: 'main', flags: -1 }), {
        ok: false,
        error: 'invalid args `flags` for command `plugin:window-state|restore_state`: invalid value: integer `-1`, expected u32',
      });
    } finally {
      await app.stop();
      await watcher.stop();
    }
  });
});
