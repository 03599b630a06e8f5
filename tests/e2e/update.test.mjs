// Update check and install with the real program: a release made by
// scripts/release.sh (signed with the test build's key) served by a loopback
// update server, installed into a temporary install folder, and the program
// restarted from it; a next program that ends at once, or cannot be started
// at all, gives the old one back, also when a second instance started in the
// meantime. The configured endpoints are on port 3005,
// so this file runs in a network namespace of its own where that port is private.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { buildDir, launchPelkin, makeHome, repoRoot, waitFor, withTimeout } from '../harness/desktop.mjs';
import { endProcess, tempDir } from '../harness/processes.mjs';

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

// The test programs of the build under test (a sanitized one's with PELKIN_BINARY=build-asan/pelkin).
const build = buildDir;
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

// A release of `program` served under /download/`folder`/.
function makeRelease(dir, version, program, folder = '') {
  const url = `http://127.0.0.1:3005/download${folder ? `/${folder}` : ''}`;
  execFileSync(path.join(repoRoot, 'scripts/release.sh'), ['--program', program, '--version', version, '--notes', NOTES, '--out', dir], {
    env: { ...process.env, PELKIN_RELEASE_KEY: path.join(build, 'update-test/key.sec'), PELKIN_RELEASE_URL: url },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const record = JSON.parse(fs.readFileSync(path.join(dir, 'release.json'), 'utf8'));
  const name = `pelkin-${version}-linux-${ARCH}.tar.gz`;
  return { record, name, path: `${new URL(url).pathname}/${name}`, package: fs.readFileSync(path.join(dir, name)) };
}

// A next program that is no program of ours: a script, or a file that cannot be started at all.
function makeBrokenRelease(dir, text) {
  fs.mkdirSync(dir, { recursive: true });
  const program = path.join(dir, 'program');
  fs.writeFileSync(program, text, { mode: 0o755 });
  return makeRelease(dir, NEXT, program, path.basename(dir));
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

// A process's arguments; none while an exec has replaced its memory but not yet laid them out.
function commandLine(pid) {
  return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
}

// What updates left beside the install folder; the update lock's file stays for good.
function oldFolders(apps) {
  return fs.readdirSync(apps).filter((n) => n !== 'Pelkin' && n !== '.Pelkin.lock');
}

// Processes running `program` (the file itself, not one that has since been replaced).
function runningProgram(program) {
  const { ino } = fs.statSync(program);
  return fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number).filter((pid) => {
    try {
      return fs.readlinkSync(`/proc/${pid}/exe`) === program && fs.statSync(`/proc/${pid}/exe`).ino === ino;
    } catch {
      return false;
    }
  });
}

describe('update check and install with the real program', () => {
  const work = tempDir('pelkin-update-e2e-');
  const apps = path.join(work, 'apps');
  const install = path.join(apps, 'Pelkin');
  const routes = new Map();
  let server;
  let release;
  let app;
  let firstProgram;  // the inode of the program the folder was installed with
  const home = makeHome();

  // Offers `offered` at the check path; install_update never answers, as the program restarts.
  async function startInstall(offered) {
    routes.set(CHECK_PATH, { body: JSON.stringify(offered.record) });
    routes.set(offered.path, { body: offered.package, type: 'application/octet-stream' });
    await app.driver.executeScript(`window.__PELKIN_SHELL__.invoke('install_update', {}).catch(() => {}); return true;`);
  }
  async function relaunch() {
    await app.stop();
    app = await launchPelkin({ home, env: { PELKIN_TEST_BINARY: path.join(install, 'pelkin') } });
    await app.useWindow('login');
  }

  before(async () => {
    // The folder the program runs from, as the release script lays it out.
    const current = makeRelease(path.join(work, 'current'), CURRENT, path.join(build, 'tests/update_test_current'));
    fs.mkdirSync(install, { recursive: true });
    execFileSync('tar', ['-C', install, '-xzf', path.join(work, 'current', current.name)]);
    firstProgram = fs.statSync(path.join(install, 'pelkin')).ino;
    release = makeRelease(path.join(work, 'next'), NEXT, path.join(build, 'tests/update_test_next'));
    routes.set(CHECK_PATH, { body: JSON.stringify(release.record) });
    routes.set(CHECK_PATH.replace(CURRENT, NEXT), { body: JSON.stringify(release.record) });
    routes.set(release.path, { body: release.package, type: 'application/octet-stream' });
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
    fs.writeFileSync(path.join(ARTIFACTS, 'update-banner.png'), app.captureWindow('update-banner', 'Pelkin'));
  });

  it('installs nothing from a package whose signature does not match, and keeps answering', async () => {
    const good = routes.get(release.path);
    const tampered = Buffer.from(good.body);
    tampered[tampered.length - 1] ^= 0xff;
    routes.set(release.path, { ...good, body: tampered });
    try {
      const reply = await app.invoke('install_update');
      assert.deepEqual(reply, { ok: false, error: 'the update signature does not match the downloaded package' });
    } finally {
      routes.set(release.path, good);
    }
    assert.deepEqual(oldFolders(apps), []);
    assert.equal((await app.invoke('app_info')).value.version, CURRENT);
  });

  it('puts the old program back and starts it again when the next one ends before it has come up', async () => {
    const dying = makeBrokenRelease(path.join(work, 'dying'), '#!/bin/sh\nexit 1\n');
    const first = app.pid;
    const program = path.join(install, 'pelkin');
    await startInstall(dying);
    assert.equal(await app.exitStatus({ timeoutMs: 60000 }), 1, 'the next program ran, and ended at once');
    // The watcher is a fork of the old program, so it is found as that program even before it
    // starts it again in its own process, and in the middle of that exec it reads no arguments.
    const again = await waitFor('the old program started again',
      () => runningProgram(program).find((p) => p !== first && commandLine(p).length > 0), { timeoutMs: 30000 });
    try {
      assert.equal(fs.statSync(program).ino, firstProgram);
      assert.deepEqual(commandLine(again), [program, '--automation']);
      await waitFor('what the update left removed', () => oldFolders(apps).length === 0, { timeoutMs: 30000 });
      await waitFor('its web view started', () => childrenOf(again).length > 0, { timeoutMs: 30000 });
    } finally {
      await endProcess(again, { graceMs: 20000 });  // a sanitized program checks for leaks as it ends
    }
    await relaunch();
  });

  it('leaves the old folder to the update when a second instance starts before the new program has come up', async () => {
    // The next program waits for a word of this test, then ends before it has come up.
    const go = path.join(work, 'go');
    const waiting = makeBrokenRelease(path.join(work, 'waiting'), `#!/bin/sh\nwhile [ ! -e '${go}' ]; do sleep 0.05; done\nexit 1\n`);
    const first = app.pid;
    const program = path.join(install, 'pelkin');
    await startInstall(waiting);
    await waitFor('the next program running', () => commandLine(first)[1] === program, { timeoutMs: 60000 });
    const kept = oldFolders(apps);
    assert.equal(kept.length, 1, 'the old folder, kept for the rollback');
    // A second instance from the same install folder: the real program, as the user would start it again.
    const second = path.join(install, 'pelkin-second');
    fs.copyFileSync(path.join(build, 'tests/update_test_current'), second);
    fs.chmodSync(second, 0o755);
    const other = await launchPelkin({ env: { PELKIN_TEST_BINARY: second } });
    try {
      await other.useWindow('login');
      // Whether to clean up is settled before the program answers its first page call.
      assert.equal((await other.invoke('app_info')).value.version, CURRENT);
      assert.deepEqual(oldFolders(apps), kept, 'the second instance left the old folder alone');
    } finally {
      await other.stop();
    }
    fs.writeFileSync(go, '');
    assert.equal(await app.exitStatus({ timeoutMs: 60000 }), 1);
    const again = await waitFor('the old program started again',
      () => runningProgram(program).find((p) => p !== first && commandLine(p).length > 0), { timeoutMs: 30000 });
    try {
      assert.equal(fs.statSync(program).ino, firstProgram);
      await waitFor('what the update left removed', () => oldFolders(apps).length === 0, { timeoutMs: 30000 });
    } finally {
      await endProcess(again);
    }
    await relaunch();
  });

  it('starts the old program again in the same process when the next one cannot be started', async () => {
    const broken = makeBrokenRelease(path.join(work, 'broken'), 'not a program\n');
    const oldChildren = childrenOf(app.pid);
    await startInstall(broken);
    await waitFor('the old program started afresh', () => {
      const now = childrenOf(app.pid);
      return now.length > 0 && !now.some((c) => oldChildren.includes(c));
    }, { timeoutMs: 60000 });
    assert.ok(app.alive());
    assert.equal(fs.statSync(path.join(install, 'pelkin')).ino, firstProgram);
    assert.equal(fs.statSync(`/proc/${app.pid}/exe`).ino, firstProgram);
    await waitFor('what the update left removed', () => oldFolders(apps).length === 0, { timeoutMs: 30000 });
    routes.set(CHECK_PATH, { body: JSON.stringify(release.record) });
    await relaunch();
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
    assert.deepEqual(commandLine(app.pid), [path.join(install, 'pelkin'), '--automation']);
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
