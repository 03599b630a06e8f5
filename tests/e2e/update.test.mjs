// Update check and install with the real program: a release made by
// scripts/release.sh (signed with the test build's key) served by a loopback
// update server, installed into a temporary install folder, and the program
// restarted from it. The configured endpoints are on port 3005, so this file
// runs in a network namespace of its own where that port is private.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, makeHome, repoRoot, waitFor, withTimeout } from '../harness/desktop.mjs';
import { tempDir } from '../harness/processes.mjs';

const self = fileURLToPath(import.meta.url);
if (process.env.PELKIN_UPDATE_NETNS !== '1') {
  // Runs this file again inside a private network namespace (loopback up) with its own session bus.
  const inner = spawnSync(
    'unshare',
    ['-n', '--', 'sh', '-c', 'ip link set lo up && exec dbus-run-session -- "$@"', 'sh', process.execPath, ...process.execArgv, self],
    { stdio: 'inherit', env: { ...process.env, PELKIN_UPDATE_NETNS: '1' } },
  );
  process.exit(inner.status ?? 1);
}

const build = path.join(repoRoot, 'build');
const ARTIFACTS = path.join(repoRoot, 'test-artifacts');
const CURRENT = '0.4.0';
const NEXT = '0.4.1';
const ARCH = execFileSync('uname', ['-m']).toString().trim();
const CHECK_PATH = `/api/update/check/linux/${ARCH}/${CURRENT}`;
const NOTES = '新版本：更快的启动';

// The loopback update server: the release record at the check path, packages under /download/.
function startUpdateServer(routes) {
  const server = http.createServer((req, res) => {
    const route = routes.get(req.url);
    if (!route) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(route.status ?? 200, { 'Content-Type': route.type ?? 'application/json' }).end(route.body);
  });
  return new Promise((resolve) => server.listen(3005, '127.0.0.1', () => resolve(server)));
}

function makeRelease(dir, version, program) {
  execFileSync(path.join(repoRoot, 'scripts/release.sh'), ['--program', program, '--version', version, '--notes', NOTES, '--out', dir], {
    env: { ...process.env, PELKIN_RELEASE_KEY: path.join(build, 'update-test/key.sec'), PELKIN_RELEASE_URL: 'http://127.0.0.1:3005/download' },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const record = JSON.parse(fs.readFileSync(path.join(dir, 'release.json'), 'utf8'));
  const name = `pelkin-${version}-linux-${ARCH}.tar.gz`;
  return { record, name, package: fs.readFileSync(path.join(dir, name)) };
}

// Direct children of a process (the web view's processes among them).
function childrenOf(pid) {
  return fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n)).filter((n) => {
    try {
      const stat = fs.readFileSync(`/proc/${n}/stat`, 'utf8');
      const [, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return Number(ppid) === pid;
    } catch {
      return false;
    }
  }).map(Number);
}

function oldFolders(apps) {
  return fs.readdirSync(apps).filter((n) => n !== 'Pelkin');
}

describe('update check and install with the real program', () => {
  const work = tempDir('pelkin-update-e2e-');
  const apps = path.join(work, 'apps');
  const install = path.join(apps, 'Pelkin');
  const routes = new Map();
  let server;
  let release;
  let app;
  const home = makeHome();

  before(async () => {
    // The folder the program runs from, as the release script lays it out.
    const current = makeRelease(path.join(work, 'current'), CURRENT, path.join(build, 'tests/update_test_current'));
    fs.mkdirSync(install, { recursive: true });
    execFileSync('tar', ['-C', install, '-xzf', path.join(work, 'current', current.name)]);
    release = makeRelease(path.join(work, 'next'), NEXT, path.join(build, 'tests/update_test_next'));
    routes.set(CHECK_PATH, { body: JSON.stringify(release.record) });
    routes.set(CHECK_PATH.replace(CURRENT, NEXT), { body: JSON.stringify(release.record) });
    routes.set(`/download/${release.name}`, { body: release.package, type: 'application/octet-stream' });
    server = await startUpdateServer(routes);
    app = await launchPelkin({ home, env: { PELKIN_TEST_BINARY: path.join(install, 'pelkin') } });
    await app.useWindow('login');
  });
  after(async () => {
    await app?.stop();
    server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('finds the newer release with its notes and date', async () => {
    const reply = await app.invoke('check_for_updates');
    assert.equal(reply.ok, true, reply.error);
    const info = JSON.parse(reply.value);
    assert.deepEqual(Object.keys(info), ['available', 'body', 'current_version', 'date', 'version']);
    assert.equal(info.available, true);
    assert.equal(info.version, NEXT);
    assert.equal(info.body, NOTES);
    assert.match(info.date, /^\d{4}-\d{2}-\d{2} \d{1,2}:\d{2}:\d{2}\.0 \+00:00:00$/);
  });

  it('shows the update banner in the main window', async () => {
    const script = (s, ...args) => app.driver.executeScript(s, ...args);
    await app.handOver({ id: 'u1', username: 'demo' });
    const texts = await waitFor('the banner', () => script(`
      const b = document.querySelector('.update-banner');
      return b && [...b.querySelectorAll('.update-banner__icon, .update-banner__title, .update-banner__body, button')].map((e) => e.textContent);
    `), { timeoutMs: 20000 });
    assert.deepEqual(texts, ['✦', `发现新版本 v${NEXT}`, NOTES, '立即更新', '稍后']);
    await waitFor('the slide-in over', () => script(`return document.querySelector('.update-banner').getAnimations().length === 0`));
    await app.driver.executeAsyncScript(
      'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
    );
    const placed = await script(`
      const b = document.querySelector('.update-banner');
      const r = b.getBoundingClientRect();
      return { top: r.top, right: innerWidth - r.right, opacity: getComputedStyle(b).opacity };
    `);
    assert.deepEqual(placed, { top: 38 + 12, right: 20, opacity: '1' }, 'below the title bar, at the right');
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    fs.writeFileSync(path.join(ARTIFACTS, 'update-banner.png'), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
  });

  it('installs nothing from a package whose signature does not match, and keeps answering', async () => {
    const good = routes.get(`/download/${release.name}`);
    const tampered = Buffer.from(good.body);
    tampered[tampered.length - 1] ^= 0xff;
    routes.set(`/download/${release.name}`, { ...good, body: tampered });
    try {
      const reply = await app.invoke('install_update');
      assert.deepEqual(reply, { ok: false, error: 'the update signature does not match the downloaded package' });
    } finally {
      routes.set(`/download/${release.name}`, good);
    }
    assert.deepEqual(oldFolders(apps), []);
    assert.equal((await app.invoke('app_info')).value.version, CURRENT);
  });

  it('installs the release, restarts into it and removes the old folder', async () => {
    const before = fs.statSync(path.join(install, 'pelkin')).ino;
    const oldChildren = childrenOf(app.pid);
    assert.ok(oldChildren.length > 0, 'the web view runs in child processes');
    // The command never answers: the program restarts.
    await app.driver.executeScript(`window.__PELKIN_SHELL__.invoke('install_update', {}).catch(() => {}); return true;`);
    await waitFor('the new program in place', () => fs.statSync(path.join(install, 'pelkin')).ino !== before, { timeoutMs: 60000 });
    await waitFor('the program running from the new folder', () => {
      const exe = fs.readlinkSync(`/proc/${app.pid}/exe`);
      return exe === path.join(install, 'pelkin') && fs.statSync(exe).ino !== before;
    }, { timeoutMs: 30000 });
    await waitFor('the old folder removed', () => oldFolders(apps).length === 0, { timeoutMs: 30000 });
    const survivors = childrenOf(app.pid).filter((c) => oldChildren.includes(c));
    const described = survivors.map((c) => { try { return fs.readFileSync(`/proc/${c}/stat`, 'utf8'); } catch { return `${c} gone`; } });
    assert.deepEqual(described, [], 'every child of the old program ended');
    const cmdline = fs.readFileSync(`/proc/${app.pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
    assert.deepEqual(cmdline, [path.join(install, 'pelkin'), '--automation']);
    // The driver's session ended with the old program; a new session starts the installed program.
    await app.stop();
    app = await launchPelkin({ home, env: { PELKIN_TEST_BINARY: path.join(install, 'pelkin') } });
    await app.useWindow('login');
    const info = await app.invoke('app_info');
    assert.equal(info.value.version, NEXT);
    const check = await withTimeout(app.invoke('check_for_updates'), 20000, 'check');
    assert.deepEqual(JSON.parse(check.value), { available: false, current_version: NEXT });
  });
});
