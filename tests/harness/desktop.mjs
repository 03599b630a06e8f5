// The real program under Xvfb, driven by WebKitWebDriver through selenium-webdriver.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { endProcess, freePort, isAlive, startLogged, tempDir, waitFor } from './processes.mjs';
import { startXvfb } from './xvfb.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export { waitFor };
export const pelkinBinary = process.env.PELKIN_BINARY ?? path.join(repoRoot, 'build/pelkin');

// The build the program comes from, for the test programs built beside it.
export const buildDir = path.dirname(pelkinBinary);

// A sanitizer build (PELKIN_BINARY=build-asan/pelkin) gets its options through, and the
// leak checker the system libraries' own suppressions. G_SLICE=always-malloc lets it see
// GObjects: GLib 2.74 otherwise hands them out from slabs of its own.
const sanitizerEnv = {
  LSAN_OPTIONS: `suppressions=${path.join(repoRoot, 'native/sanitizer/lsan.supp')}:print_suppressions=0`,
  UBSAN_OPTIONS: 'print_stacktrace=1',
  ...Object.fromEntries(['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS', 'G_SLICE']
    .filter((name) => process.env[name]).map((name) => [name, process.env[name]])),
};

// The first line of what AddressSanitizer (memory errors, LeakSanitizer's leaks at exit) and
// UndefinedBehaviorSanitizer write; a build without them never writes these.
const SANITIZER_REPORT = /^.*(==\d+==ERROR: \w*Sanitizer|: runtime error: |SUMMARY: \w*Sanitizer)/m;

// The sanitizers' report in the files a program writes its standard error to, from its first
// line on; null if there is none. The engine's keeper, a fork of the program, writes its
// standard error into the engine log.
function sanitizerReport(files) {
  for (const file of files) {
    const text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
    const found = SANITIZER_REPORT.exec(text);
    if (found) return `${file}:\n${text.slice(found.index, found.index + 20000)}`;
  }
  return null;
}

// A sanitized program checks for leaks as it ends, which takes seconds.
const EXIT_GRACE_MS = 20000;

// The report files of every program this test file started, and whether their report has been
// raised: one written after the program was stopped (by a process it left) still fails the file.
const programs = new Map();
process.on('exit', () => {
  for (const [files, raised] of programs) {
    const report = !raised && sanitizerReport(files);
    if (!report) continue;
    process.stderr.write(`a sanitizer report of a program this file started, in ${report}\n`);
    process.exitCode = 1;
  }
});

// A temporary HOME with its own XDG folders, so no test sees another's state.
export function makeHome(dir = tempDir('pelkin-home-')) {
  const env = {
    HOME: dir,
    XDG_DATA_HOME: path.join(dir, '.local/share'),
    XDG_CONFIG_HOME: path.join(dir, '.config'),
    XDG_CACHE_HOME: path.join(dir, '.cache'),
    XDG_RUNTIME_DIR: path.join(dir, 'run'),
  };
  for (const d of Object.values(env)) fs.mkdirSync(d, { recursive: true, mode: 0o700 });
  return { dir, env };
}

// A temporary HOME whose XDG download folder, `name` below it, exists and is empty.
export function makeHomeWithDownloads(name = 'Downloads') {
  const home = makeHome();
  const folder = path.join(home.dir, name);
  fs.writeFileSync(path.join(home.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="$HOME/${name}"\n`);
  fs.mkdirSync(folder);
  return { home, folder };
}

// Starts Pelkin through the driver. `home` reuses a HOME (for restarts);
// `env` adds variables; `args` adds program arguments after --automation;
// `cwd` is the driver's working directory, which the program inherits.
export async function launchPelkin({ home = makeHome(), env = {}, args = [], display, cwd } = {}) {
  const xvfb = display ? null : await startXvfb();
  const work = tempDir('pelkin-run-');
  const pidFile = path.join(work, 'pelkin.pid');
  const stderrFile = path.join(work, 'stderr.log');
  const port = await freePort();
  const childEnv = {
    PATH: process.env.PATH,
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS ?? '',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    ...sanitizerEnv,
    DISPLAY: display ?? xvfb.display,
    ...home.env,
    PELKIN_TEST_PIDFILE: pidFile,
    PELKIN_TEST_STDERR: stderrFile,
    PELKIN_TEST_BINARY: pelkinBinary,
    ...env,
  };
  const driverProcess = startLogged('WebKitWebDriver', [`--port=${port}`], {
    env: childEnv,
    logFile: path.join(work, 'driver.log'),
    cwd,
  });
  const reportFiles = [stderrFile, path.join(home.dir, '.pelkin/logs/digital_human.log')];
  programs.set(reportFiles, false);
  // Whether the program had to be killed, so that its checks at exit never ran.
  const stopAll = async () => {
    const pid = fs.existsSync(pidFile) ? Number(fs.readFileSync(pidFile, 'utf8')) : 0;
    const killed = await endProcess(pid, { graceMs: EXIT_GRACE_MS });
    await endProcess(driverProcess.pid);
    if (xvfb) await xvfb.stop();
    return killed;
  };
  try {
    await waitFor('WebKitWebDriver', async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok);
    // The driver can open a session for a program that ends right after (one the display refused,
    // say); its calls would then wait for ever, so every step of the start races the program's end.
    const programGone = waitFor('program to fail', () => {
      const pid = fs.existsSync(pidFile) && Number(fs.readFileSync(pidFile, 'utf8'));
      return pid && !isAlive(pid);
    }, { timeoutMs: 60000, intervalMs: 200 }).then(() => {
      throw new Error(`the program ended at start: ${fs.existsSync(stderrFile) ? fs.readFileSync(stderrFile, 'utf8') : ''}`);
    }, () => new Promise(() => {}));
    const whileRunning = (step, what) => withTimeout(Promise.race([programGone, step]), 30000, what);
    const driver = await whileRunning(WebDriver.createSession(
      new Executor(new HttpClient(`http://127.0.0.1:${port}`)),
      new Capabilities({
        'webkitgtk:browserOptions': { binary: path.join(here, 'launch-pelkin.sh'), args: ['--automation', ...args] },
      }),
    ), 'WebDriver session');
    await whileRunning(waitFor('the first window', async () => (await driver.getAllWindowHandles()).length > 0,
      { timeoutMs: 30000 }), 'the first window');
    const pid = await waitFor('program pid', () => fs.existsSync(pidFile) && Number(fs.readFileSync(pidFile, 'utf8')));
    return new Desktop({ driver, pid, home, display: childEnv.DISPLAY, stderrFile, reportFiles, work, stopAll });
  } catch (err) {
    await stopAll();
    throw err;
  }
}

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    Promise.resolve(promise).finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); }),
  ]);
}

export class Desktop {
  constructor(fields) {
    Object.assign(this, fields);
  }

  stderr() {
    return fs.existsSync(this.stderrFile) ? fs.readFileSync(this.stderrFile, 'utf8') : '';
  }

  alive() {
    return isAlive(this.pid);
  }

  // The program's exit status, once it has ended by itself.
  async exitStatus({ timeoutMs = 15000 } = {}) {
    const file = path.join(this.work, 'pelkin.pid.status');
    const text = await waitFor('program to exit', () => fs.existsSync(file) && fs.readFileSync(file, 'utf8').trim(), {
      timeoutMs,
    });
    return Number(text);
  }

  // Absolute position and size of an X window.
  geometry(id) {
    const info = execFileSync('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: this.display } }).toString();
    const field = (name) => Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
    return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
  }

  // Switches the driver to the window whose page runs under `label`.
  async useWindow(label) {
    for (const handle of await this.driver.getAllWindowHandles()) {
      await this.driver.switchTo().window(handle);
      const found = await this.driver.executeScript('return window.__PELKIN_SHELL__ && window.__PELKIN_SHELL__.label');
      if (found === label) return handle;
    }
    throw new Error(`no window ${label}`);
  }

  // Signs in as the login page does (the stored user, then the hand-over) and waits until
  // "main" shows its views; the driver is left on main.
  async handOver(user, token = 'tok') {
    const rendered = 'return document.getElementById("root")?.childElementCount > 0';
    // Main takes the sign-in from the hand-over's event once its page listens.
    for (const label of ['main', 'login']) {
      await this.useWindow(label);
      await waitFor(`${label} page`, () => this.driver.executeScript(rendered), { timeoutMs: 30000 });
    }
    await this.driver.executeScript(
      'localStorage.setItem("pelkin_token", arguments[0]); localStorage.setItem("pelkin_user", arguments[1]);',
      token, JSON.stringify(user));
    this.invoke('transition_to_main', { payload: { token, user } }).catch(() => {});
    await waitFor('login gone', async () => (await this.driver.getAllWindowHandles()).length === 1, { timeoutMs: 30000 });
    await this.useWindow('main');
    return waitFor('main signed in', () => this.driver.executeScript(
      'return document.querySelectorAll(".pelkin-nav__item").length'), { timeoutMs: 30000 });
  }

  // Calls a command through the real bridge from the current window's page.
  async invoke(cmd, args = {}) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__PELKIN_SHELL__.invoke(arguments[0], arguments[1])
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      cmd,
      args,
    );
  }

  // Like `invoke`, with the result as the page's JSON text of it: key order shows.
  async invokeText(cmd, args = {}) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__PELKIN_SHELL__.invoke(arguments[0], arguments[1])
         .then((value) => done({ ok: true, text: JSON.stringify(value) }), (error) => done({ ok: false, error }));`,
      cmd,
      args,
    );
  }

  // Top-level X windows of the program: title, geometry, mapped state.
  xWindows() {
    const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: this.display } }).toString();
    const windows = [];
    for (const line of tree.split('\n')) {
      const m = line.match(/^\s+(0x[0-9a-f]+) "([^"]*)": \("pelkin" "Pelkin"\)\s+(\d+)x(\d+)\+/);
      if (m) windows.push({ id: m[1], title: m[2], width: Number(m[3]), height: Number(m[4]) });
    }
    return windows;
  }

  // A PNG of the whole X screen as shown, independent of WebDriver's own page snapshots, which
  // wait for a next paint that a page painted without compositing may never make.
  captureScreen(name, rectangle = []) {
    const file = path.join(this.work, `${name}.png`);
    execFileSync('/usr/bin/python3', [path.join(here, 'x_capture.py'), 'save', file, ...rectangle.map(String)],
      { env: { ...process.env, DISPLAY: this.display } });
    return file;
  }

  // The pixels of the program's window titled `title`, as shown on the screen: a PNG's bytes.
  captureWindow(name, title) {
    const window = this.xWindows().find((w) => w.title === title);
    if (!window) throw new Error(`no window titled ${JSON.stringify(title)} to capture`);
    const { x, y, width, height } = this.geometry(window.id);
    return fs.readFileSync(this.captureScreen(name, [x, y, width, height]));
  }

  xprop(id, property) {
    return execFileSync('xprop', ['-id', id, property], { env: { ...process.env, DISPLAY: this.display } }).toString();
  }

  mapState(id) {
    const info = execFileSync('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: this.display } }).toString();
    return info.match(/Map State: (\w+)/)?.[1];
  }

  // Ends the program and fails with the sanitizers' report if it wrote one, at any time up to
  // its end, or if it had to be killed before it could check for leaks.
  async stop() {
    try {
      await withTimeout(this.driver.quit(), 5000, 'driver quit');
    } catch { /* the program may already be gone */ }
    const killed = await this.stopAll();
    const report = sanitizerReport(this.reportFiles);
    if (report) {
      programs.set(this.reportFiles, true);
      throw new Error(`the program's sanitizer report, in ${report}`);
    }
    if (killed) throw new Error(`the program did not end within ${EXIT_GRACE_MS / 1000} s of SIGTERM and was killed`);
  }
}
