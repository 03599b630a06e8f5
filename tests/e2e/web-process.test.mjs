// A window's page survives its web process dying, and a hidden "main" keeps
// its page: killed web processes reload their window, hide/show never loses it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';
import { processTree } from '../harness/processes.mjs';

const USER = { id: 'u1', email: 'a@example.test', name: '张三', avatar: null, role: 'user', plan: 'pro' };

function webProcesses(app) {
  return processTree(app.pid).filter((p) => p.name === 'WebKitWebProcess').map((p) => p.pid);
}

function rendered(app) {
  return app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0');
}

function signedIn(app) {
  return app.driver.executeScript('return document.querySelectorAll(".pelkin-nav__item").length > 0');
}

// Kills one web process and returns the window whose page reloaded, by the diagnostic line.
async function killAndFindWindow(app, pid) {
  const before = app.stderr().length;
  process.kill(pid, 'SIGKILL');
  const line = await waitFor(`reload after killing ${pid}`,
    () => app.stderr().slice(before).match(/\[Pelkin\] web process of window "(\w+)" crashed; reloading the page/));
  return line[1];
}

describe('web process death and hidden windows', () => {
  it('reloads the page of each window whose web process is killed; main comes back signed in', async () => {
    const app = await launchPelkin();
    try {
      await app.useWindow('login');
      await waitFor('login page', () => rendered(app));
      await app.driver.executeScript(
        'localStorage.setItem("pelkin_token", "tok"); localStorage.setItem("pelkin_user", arguments[0]);',
        JSON.stringify(USER),
      );
      const pids = await waitFor('two web processes', () => webProcesses(app).length === 2 && webProcesses(app));
      const reloaded = [];
      for (const pid of pids) {
        const label = await killAndFindWindow(app, pid);
        reloaded.push(label);
        await app.useWindow(label);
        await waitFor(`${label} page back`, () => rendered(app));
        const info = await app.invoke('app_info');
        assert.equal(info.ok, true, JSON.stringify(info));
        assert.equal(info.value.name, 'Pelkin');
        if (label === 'main') await waitFor('main signed in from the stored user', () => signedIn(app));
      }
      assert.deepEqual(reloaded.sort(), ['login', 'main']);
      assert.ok(app.alive());
    } finally {
      await app.stop();
    }
  });

  it('keeps main\'s page through hide/show/screenshot rounds; hidden, its timers run and it answers', async () => {
    const app = await launchPelkin();
    try {
      await app.useWindow('login');
      await waitFor('login page', () => rendered(app));
      app.invoke('transition_to_main', { payload: { token: 'tok', user: USER } }).catch(() => {});
      await waitFor('login gone', async () => (await app.driver.getAllWindowHandles()).length === 1);
      await app.useWindow('main');
      await waitFor('main signed in', () => signedIn(app));
      await app.driver.executeScript('window.__ticks = 0; window.__mark = setInterval(() => { window.__ticks += 1; }, 100);');
      for (let round = 0; round < 15; round += 1) {
        assert.deepEqual(await app.invoke('hide_window'), { ok: true, value: null });
        const ticks = await app.driver.executeScript('return window.__ticks');
        await new Promise((r) => setTimeout(r, 600));
        assert.ok(await app.driver.executeScript('return window.__ticks') > ticks, `timers run while hidden (round ${round})`);
        assert.equal((await app.invoke('app_info')).ok, true);
        assert.deepEqual(await app.invoke('show_window'), { ok: true, value: null });
        const png = Buffer.from(await app.driver.takeScreenshot(), 'base64');
        assert.ok(png.length > 1000, 'a screenshot of the shown page');
        assert.ok(await app.driver.executeScript('return window.__mark !== undefined'), 'the same page, not reloaded');
      }
      assert.doesNotMatch(app.stderr(), /web process of window/);
    } finally {
      await app.stop();
    }
  });
});
