// A window's page survives its web process dying, and a hidden "main" keeps
// its page: killed web processes reload their window, hide/show never loses it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { launchPelkin, repoRoot, waitFor } from '../harness/desktop.mjs';
import { xdotool } from '../harness/desktop_services.mjs';
import { processTree } from '../harness/processes.mjs';

const X_CAPTURE = path.join(repoRoot, 'tests/harness/x_capture.py');

const USER = { id: 'u1', email: 'a@example.test', name: '张三', avatar: null, role: 'user', plan: 'pro' };

function webProcesses(app) {
  return processTree(app.pid).filter((p) => p.name === 'WebKitWebProcess').map((p) => p.pid);
}

function rendered(app) {
  return app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0');
}

function rssMiB(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;
  } catch {
    return 0;  // ended, as login's does at the hand-over
  }
}

// The web process of the current window's page: the one that grows when the page fills a large buffer.
async function webProcessOfPage(app) {
  const before = new Map(webProcesses(app).map((pid) => [pid, rssMiB(pid)]));
  await app.driver.executeScript('window.__ballast = new Uint8Array(128 << 20).fill(1); return 1');
  return waitFor('the page\'s process grown', () => [...before].find(([pid, rss]) => rssMiB(pid) - rss > 100)?.[0]);
}

// Kills a web process while the driver looks at another window (WebDriver ends a session whose
// current page crashes) and waits for the diagnostic line naming the window that reloads.
async function kill(app, pid, label) {
  const before = app.stderr().length;
  process.kill(pid, 'SIGKILL');
  await waitFor(`reload of ${label}`, () => app.stderr().slice(before)
    .includes(`[Pelkin] web process of window "${label}" crashed; reloading the page`));
}

// Whether main's navigation rail (drawn only when signed in) is on the screen.
function navRailDrawn(app) {
  const file = app.captureScreen('screen');
  const { x, y, height } = app.geometry(app.xWindows().find((w) => w.title === 'Pelkin').id);
  return Number(execFileSync('/usr/bin/python3', [X_CAPTURE, 'colours', file, String(x), String(y + 40), '60',
    String(height - 80)]).toString()) > 20;
}

// Clicks a point of a page until `done`, while the page reloads.
async function clickUntil(app, x, y, done) {
  await waitFor(`a click at ${x},${y} to act`, () => {
    if (done()) return true;
    xdotool(app.display, 'mousemove', String(Math.round(x)), String(Math.round(y)), 'click', '1');
    return done();
  }, { timeoutMs: 30000, intervalMs: 700 });
}

describe('web process death and hidden windows', () => {
  // WebDriver ends its session when any of its pages crashes, so what follows a kill is
  // checked on the X display: the window draws its page again and its buttons' bridge calls work.
  it('reloads login after its web process is killed; its demo entry hands over again', async () => {
    const app = await launchPelkin();
    try {
      await app.useWindow('login');
      await waitFor('login page', () => rendered(app));
      const pid = await webProcessOfPage(app);
      await app.useWindow('main');
      await kill(app, pid, 'login');
      const login = app.xWindows().find((w) => w.title === 'Pelkin Login');
      const { x, y, width } = app.geometry(login.id);
      // The reloaded page's demo entry signs in through the bridge: login goes, main shows.
      await clickUntil(app, x + width / 2, y + 488, () => !app.xWindows().some((w) => w.title === 'Pelkin Login'));
      await waitFor('main shown', () => app.mapState(app.xWindows().find((w) => w.title === 'Pelkin').id) === 'IsViewable');
      assert.ok(app.alive());
    } finally {
      await app.stop();
    }
  });

  it('reloads main after its web process is killed, signed in from the stored user', async () => {
    const app = await launchPelkin();
    try {
      await app.handOver(USER);
      await waitFor('main drawn', () => navRailDrawn(app), { timeoutMs: 30000, intervalMs: 500 });
      const pid = await webProcessOfPage(app);
      await kill(app, pid, 'main');
      await new Promise((r) => setTimeout(r, 1000));
      await waitFor('main drawn signed in again', () => navRailDrawn(app), { timeoutMs: 30000, intervalMs: 500 });
      const main = app.xWindows().find((w) => w.title === 'Pelkin');
      const { x, y, width } = app.geometry(main.id);
      // The page's own close button (top right of the frameless window) hides main through the bridge.
      await clickUntil(app, x + width - 18, y + 14, () => app.mapState(main.id) === 'IsUnMapped');
      assert.ok(app.alive());
    } finally {
      await app.stop();
    }
  });

  it('keeps main\'s page through hide/show rounds; hidden, its timers run and it answers; shown, it is drawn', async () => {
    const app = await launchPelkin();
    try {
      await app.handOver(USER);
      await app.driver.executeScript('window.__ticks = 0; window.__mark = setInterval(() => { window.__ticks += 1; }, 100);');
      for (let round = 0; round < 15; round += 1) {
        assert.deepEqual(await app.invoke('hide_window'), { ok: true, value: null });
        const ticks = await app.driver.executeScript('return window.__ticks');
        await new Promise((r) => setTimeout(r, 600));
        assert.ok(await app.driver.executeScript('return window.__ticks') > ticks, `timers run while hidden (round ${round})`);
        assert.equal((await app.invoke('app_info')).ok, true);
        assert.deepEqual(await app.invoke('show_window'), { ok: true, value: null });
        await waitFor(`the shown page drawn (round ${round})`, () => navRailDrawn(app), { timeoutMs: 10000, intervalMs: 200 });
        assert.ok(await app.driver.executeScript('return window.__mark !== undefined'), 'the same page, not reloaded');
      }
      assert.doesNotMatch(app.stderr(), /web process of window/);
    } finally {
      await app.stop();
    }
  });
});
