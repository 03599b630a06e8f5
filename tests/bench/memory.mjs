// Memory benchmark: the program's process tree (PSS) at start, after the hand-over and after
// visiting every view, beside a bare GTK + WebKitGTK window and Chromium --app showing the
// same built page, all in one run on one display. Figures only.
// Run inside a session bus: dbus-run-session -- node tests/bench/memory.mjs
import fs from 'node:fs';
import path from 'node:path';
import { launchPelkin, makeHome, repoRoot, waitFor } from '../harness/desktop.mjs';
import { endProcess, processTree, startLogged, tempDir } from '../harness/processes.mjs';
import { DIST, startSite } from '../harness/site.mjs';
import { startXvfb } from '../harness/xvfb.mjs';

const SETTLE_MS = 4000;
const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'pro' };
const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

function pssMiB(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m)[1]) / 1024;
  } catch {
    return 0;
  }
}

// The tree's total and its processes, the root first.
function measure(rootPid) {
  const parts = processTree(rootPid).map((p) => ({ ...p, mib: pssMiB(p.pid) })).filter((p) => p.mib > 0);
  const total = parts.reduce((sum, p) => sum + p.mib, 0);
  return { total, own: parts[0]?.mib ?? 0, text: parts.map((p) => `${p.name} ${p.mib.toFixed(0)}`).join(', ') };
}

function report(what, m) {
  console.log(`${what}: ${m.total.toFixed(1)} MiB PSS (${m.text})`);
  return m;
}

const rendered = 'return document.getElementById("root")?.childElementCount > 0';

async function measureProgram(display) {
  const app = await launchPelkin({ display });
  try {
    for (const label of ['main', 'login']) {
      await app.useWindow(label);
      await waitFor(`${label} page`, () => app.driver.executeScript(rendered), { timeoutMs: 30000 });
    }
    await settle();
    const start = report('program at start, both windows', measure(app.pid));
    const count = await app.handOver(USER);
    await settle();
    const handOver = report('program after the hand-over, main only', measure(app.pid));
    const shots = [];
    for (let i = 0; i < count; i += 1) {
      await app.driver.executeScript(`document.querySelectorAll(".pelkin-nav__item")[${i}].click()`);
      await new Promise((r) => setTimeout(r, 800));
      const started = Date.now();
      const png = app.captureWindow(`view-${i}`, 'Pelkin');
      shots.push(`${(png.length / 1024).toFixed(0)} KiB in ${Date.now() - started} ms`);
    }
    console.log(`  ${count} views visited, the screen captured after each: ${shots.join('; ')}`);
    await settle();
    const tour = report('program after visiting every view', measure(app.pid));
    return { start, handOver, tour };
  } finally {
    await app.stop();
  }
}

async function measureBare(display) {
  const home = makeHome();
  const child = startLogged(path.join(repoRoot, 'build/bench_bare_window'), [DIST], {
    env: { PATH: process.env.PATH, DISPLAY: display, NO_AT_BRIDGE: '1', GTK_A11Y: 'none', ...home.env },
    logFile: path.join(home.dir, 'bare.log'),
  });
  try {
    await waitFor('bare web process', () => processTree(child.pid).some((p) => p.name === 'WebKitWebProcess'),
      { timeoutMs: 30000 });
    await settle();
    await settle();
    return report('bare GTK + WebKitGTK window, same page and drawing path', measure(child.pid));
  } finally {
    await endProcess(child.pid);
  }
}

async function measureChromium(display, url) {
  const profile = tempDir('pelkin-chromium-');
  const args = ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${profile}`];
  const env = { PATH: process.env.PATH, DISPLAY: display, HOME: profile };
  const browser = startLogged('/usr/bin/chromium', [...args, `--app=${url}/`], { env, logFile: path.join(profile, 'log') });
  try {
    await waitFor('chromium renderer', () => processTree(browser.pid).some((p) => /--type=renderer/.test(
      fs.readFileSync(`/proc/${p.pid}/cmdline`, 'utf8'))), { timeoutMs: 30000 });
    // A second --app window joins the running browser, as the program's two windows share one.
    const second = startLogged('/usr/bin/chromium', [...args, `--app=${url}/`], { env, logFile: path.join(profile, 'log2') });
    await waitFor('second window handed over', () => second.exitCode !== null, { timeoutMs: 30000 });
    await settle();
    await settle();
    return report('Chromium --app, two windows on the same page', measure(browser.pid));
  } finally {
    await endProcess(browser.pid);
  }
}

const xvfb = await startXvfb();
const site = await startSite();
try {
  const program = await measureProgram(xvfb.display);
  const bare = await measureBare(xvfb.display);
  const chromium = await measureChromium(xvfb.display, site.url);
  console.log(`after the hand-over / Chromium: ${(program.handOver.total / chromium.total).toFixed(2)} (target ≤ 0.5)`);
  console.log(`after visiting every view / Chromium: ${(program.tour.total / chromium.total).toFixed(2)} (target ≤ 0.6)`);
  console.log(`program's own process after the hand-over / bare window's UI process: ${
    (program.handOver.own / bare.own).toFixed(2)} (target ≤ 1.3)`);
} finally {
  await site.close();
  await xvfb.stop();
}
