// The real program under Xvfb: windows, the page served from the program, the bridge.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, makeHome, repoRoot, waitFor } from '../harness/desktop.mjs';

describe('desktop foundation', () => {
  let app;
  const home = makeHome();
  before(async () => {
    app = await launchPelkin({ home });
    await app.useWindow('login');
    await waitFor('login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
  });
  after(async () => app?.stop());

  it('maps the login window at 420x600 without decorations, with its icon, and keeps main unmapped', async () => {
    const windows = await waitFor('login window mapped', () => {
      const all = app.xWindows();
      const login = all.find((w) => w.title === 'Pelkin Login');
      return login && app.mapState(login.id) === 'IsViewable' ? all : null;
    });
    const login = windows.find((w) => w.title === 'Pelkin Login');
    assert.equal(`${login.width}x${login.height}`, '420x600');
    // _MOTIF_WM_HINTS: flags, functions, decorations (0: none)
    assert.match(app.xprop(login.id, '_MOTIF_WM_HINTS'), /= 0x2, 0x0, 0x0/);
    assert.match(app.xprop(login.id, '_NET_WM_STATE'), /_NET_WM_STATE_ABOVE/);
    // The icon at the sizes window managers show.
    assert.deepEqual(app.xprop(login.id, '_NET_WM_ICON').match(/Icon \(\d+ x \d+\)/g),
      ['Icon (16 x 16)', 'Icon (32 x 32)', 'Icon (48 x 48)', 'Icon (64 x 64)', 'Icon (128 x 128)']);
    assert.equal(windows.some((w) => w.title === 'Pelkin'), false, 'main has no mapped window yet');
    assert.equal((await app.driver.getAllWindowHandles()).length, 2, 'both windows exist');
  });

  it('answers page calls through the bridge with results and exact rejection texts', async () => {
    assert.deepEqual(await app.invoke('app_info'), {
      ok: true,
      value: { name: 'Pelkin', version: '0.4.0', platform: 'linux', is_desktop: true },
    });
    assert.deepEqual(await app.invoke('x'), { ok: false, error: 'Command x not found' });
    assert.deepEqual(await app.invoke('plugin:window|set_size', { width: 10 }), {
      ok: false,
      error: 'Command plugin:window|set_size not allowed by ACL',
    });
    assert.deepEqual(await app.invoke('plugin:window|is_maximized'), { ok: true, value: false });
    // Argument texts of the real dispatcher: the first failing key is named.
    assert.deepEqual(await app.invoke('dh_estimate_cost', { providerId: 'p', modelName: 'm', durationSeconds: '30' }), {
      ok: false,
      error: 'invalid args `durationSeconds` for command `dh_estimate_cost`: invalid type: string "30", expected f64',
    });
    assert.deepEqual(await app.invoke('send_native_notification', {}), {
      ok: false,
      error: 'command send_native_notification missing required key title',
    });
  });

  it('serves the page from the program, modules included', async () => {
    const chunks = fs.readdirSync(path.join(repoRoot, 'web/dist/assets')).filter((f) => /^(core|event|window)-.*\.js$/.test(f));
    assert.equal(chunks.length, 3);
    const probe = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const fetched = Promise.all(['/sw.js', '/api/models', '/favicon%2Esvg'].map((p) =>
        fetch(p).then(async (r) => [r.status, (await r.text()).slice(0, 40)])));
      const modules = Promise.all(arguments[0].map((c) => import('/assets/' + c).then((m) => Object.keys(m).sort())));
      Promise.all([fetched, modules]).then(([answers, exports]) => done({ answers, exports, origin: location.origin }),
        (e) => done({ error: String(e) }));
    `, chunks);
    assert.equal(probe.origin, 'pelkin://app.invalid');
    assert.deepEqual(probe.answers[0], [200, '<!doctype html>\n<html lang="zh-CN">\n  <h']);
    assert.deepEqual(probe.answers[1], probe.answers[0]);
    assert.match(probe.answers[2][1], /^<svg/);
    assert.equal(probe.exports.length, 3);
  });

  it('delivers native events to pages that listen, through the event plugin', async () => {
    const got = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const shell = window.__PELKIN_SHELL__;
      const id = shell.registerHandler((event, payload) => done({ event, payload }));
      shell.invoke('plugin:event|listen', { event: 'probe', handler: id })
        .then(() => shell.invoke('plugin:event|emit', { event: 'probe', payload: { a: [1, "<b>"] } }));
    `);
    assert.deepEqual(got, { event: 'probe', payload: { a: [1, '<b>'] } });
  });
});

describe('local storage', () => {
  it('is shared by both windows and survives a restart', async () => {
    const home = makeHome();
    let app = await launchPelkin({ home });
    try {
      await app.useWindow('login');
      await app.driver.executeScript('localStorage.setItem("probe", "kept")');
      await app.useWindow('main');
      // Another window's page sees the change once storage has passed it on.
      await waitFor('the value in main', () => app.driver.executeScript('return localStorage.getItem("probe") === "kept"'));
    } finally {
      await app.stop();
    }
    app = await launchPelkin({ home });
    try {
      await app.useWindow('main');
      assert.equal(await app.driver.executeScript('return localStorage.getItem("probe")'), 'kept');
    } finally {
      await app.stop();
    }
  });
});
