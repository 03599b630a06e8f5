// Desktop benchmark: prints start-up, memory and bridge figures from one run.
// Run inside a session bus: dbus-run-session -- node tests/bench/desktop.mjs
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { launchPelkin, makeHome, pelkinBinary, repoRoot, waitFor, withTimeout } from '../harness/desktop.mjs';
import { endProcess } from '../harness/processes.mjs';
import { startXvfb } from '../harness/xvfb.mjs';
import { timeToFirstMap } from './first-map.mjs';

function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

function pssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]);
    } catch { /* gone */ }
  }
  return total;
}

const ms = (x, digits = 2) => `${x.toFixed(digits)} ms`;

// Sequential round trips through `call`, timed per batch after 1000 untimed ones (by then the
// JIT has compiled each page's road and both processes are awake): the page's clock is coarse
// (`step`), so a batch's time over its calls gives per-call figures at a resolution of
// step / batch, fine enough for the spread. Run as is by the bare-handler baseline too.
const MEASURE_ROUND_TRIPS = `async (call) => {
  const batches = 40, batch = 25, perCall = [];
  let step = Infinity;
  for (let i = 0, last = performance.now(); i < 1000; i++) {
    const now = performance.now();
    if (now > last) step = Math.min(step, now - last);
    last = now;
    await call();
  }
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) await call();
    perCall.push((performance.now() - start) / batch);
  }
  return { batch, step, perCall };
}`;

// Clicks a rail item; answers with the milliseconds until the frame after the one in which the
// view replaced its loading spinner (that frame has been painted by then).
const VIEW_PAINT = `
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  document.querySelectorAll('.pelkin-nav__item')[arguments[0]].click();
  const shown = () => {
    const wrapper = document.querySelector('.pelkin-view-wrapper');
    const view = wrapper?.lastElementChild;
    return view && !view.classList.contains('pelkin-view-header') && !wrapper.querySelector('.app-loading');
  };
  const frame = () => requestAnimationFrame(() => (shown() ? requestAnimationFrame(() => done(performance.now() - start)) : frame()));
  frame();`;

// The bare handler's page stays up between its rounds, as the program's page does, so that
// neither side's figures hold a process start, a cold page or another process's exit.
async function startBareBridge(display) {
  const child = spawn(process.env.PELKIN_BARE_BENCH ?? path.join(repoRoot, 'build/bench_bare_bridge'),
    [MEASURE_ROUND_TRIPS], { env: { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1' }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const next = async (what) => {
    const { value, done } = await withTimeout(lines.next(), 120000, what);
    if (done) throw new Error(`the bare handler ended before ${what}`);
    return value;
  };
  await next('its page loaded');
  return {
    round: async () => {
      child.stdin.write('\n');
      return JSON.parse(await next('a round of round trips'));
    },
    stop: () => endProcess(child.pid),
  };
}

// Per-call figures over the batches of several rounds.
function roundTrips(rounds) {
  const all = rounds.flatMap((r) => r.perCall).sort((x, y) => x - y);
  const at = (q) => all[Math.min(all.length - 1, Math.floor(all.length * q))];
  return { calls: all.length * rounds[0].batch, batch: rounds[0].batch, step: rounds[0].step,
    mean: all.reduce((x, y) => x + y, 0) / all.length, p50: at(0.5), p99: at(0.99) };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Start-up beside a bare GTK + WebKitGTK window showing the same page, runs alternating so the
// machine's load falls on both alike; each program run with a HOME of its own, as at a first start.
async function startUp(display, runs = 5) {
  const bare = path.join(repoRoot, 'build/bench_bare_window');
  const times = { program: [], bare: [] };
  for (let i = 0; i < runs; i++) {
    const { env } = makeHome();
    times.program.push(await timeToFirstMap(pelkinBinary, [], { display, env: { ...env, NO_AT_BRIDGE: '1', GTK_A11Y: 'none' } }));
    times.bare.push(await timeToFirstMap(bare, [path.join(repoRoot, 'web/dist')], { display, env: { NO_AT_BRIDGE: '1' } }));
  }
  const list = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
  console.log(`start to login window mapped: median ${median(times.program).toFixed(0)} ms (${list(times.program)})`);
  console.log(`start to a bare window mapped: median ${median(times.bare).toFixed(0)} ms (${list(times.bare)})`);
  console.log(`start-up / bare window: ${(median(times.program) / median(times.bare)).toFixed(2)} (target: at most 1.2)`);
}

const xvfb = await startXvfb();
let app;
try {
  await startUp(xvfb.display);
  app = await launchPelkin({ display: xvfb.display });
  await app.useWindow('login');
  await waitFor('the login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
  await new Promise((r) => setTimeout(r, 3000));
  const tree = descendants(app.pid);
  console.log(`idle PSS, whole process tree (${tree.length} processes, both windows): ${(pssKiB(tree) / 1024).toFixed(1)} MiB`);

  // Timed on main's page, idle before the sign-in, like the bare handler's page: the login page
  // animates its background, and its frames share the page's thread with the answers.
  await app.useWindow('main');
  // Short rounds alternate between the three, so changes in the machine's load fall on all alike.
  // Each page defines its measuring function and its calls once, so none is compiled anew for
  // a round. The third is app_info's own call text, taken from one invoke, posted straight to the
  // program's handler: the native road whole, without the page's encoding and parse.
  await app.driver.executeScript(`const channel = window.webkit.messageHandlers.pelkin;
    let text;
    channel.postMessage = (message) => { text = message; return Object.getPrototypeOf(channel).postMessage.call(channel, message); };
    window.__PELKIN_SHELL__.invoke('app_info', {});
    delete channel.postMessage;
    window.__pelkinBench = { measure: (${MEASURE_ROUND_TRIPS}),
      call: () => window.__PELKIN_SHELL__.invoke('app_info', {}),
      raw: () => channel.postMessage(text) };`);
  const rawAnswer = await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    window.__pelkinBench.raw().then(done, (e) => done(String(e)));`);
  if (JSON.parse(rawAnswer).ok !== true) throw new Error(`the raw call was refused: ${rawAnswer}`);
  const rounds = { bridge: [], raw: [], bare: [] };
  const bareBridge = await startBareBridge(xvfb.display);
  try {
    for (let round = 0; round < 24; round++) {
      for (const [call, into] of [['call', rounds.bridge], ['raw', rounds.raw]])
        into.push(await app.driver.executeAsyncScript(`
          const done = arguments[arguments.length - 1];
          window.__pelkinBench.measure(window.__pelkinBench.${call}).then(done, (e) => done(String(e)));`));
      rounds.bare.push(await bareBridge.round());
    }
  } finally {
    await bareBridge.stop();
  }
  const bridge = roundTrips(rounds.bridge);
  const raw = roundTrips(rounds.raw);
  const bare = roundTrips(rounds.bare);
  const figures = (f) => `mean ${ms(f.mean, 3)}, p50 ${ms(f.p50, 3)}, p99 ${ms(f.p99, 3)}`;
  console.log(`bridge round trip of app_info (${bridge.calls} calls in ${rounds.bridge.length} rounds, batches of ${bridge.batch}; page clock step ${ms(bridge.step, 3)}): ${figures(bridge)}`);
  console.log(`its call text posted straight to the program's handler, no encoding or parse in the page: ${figures(raw)}`);
  console.log(`bare WebKit reply-handler round trip, same machine and display: ${figures(bare)}`);
  console.log(`bridge / bare: mean ${(bridge.mean / bare.mean).toFixed(2)}, p99 ${(bridge.p99 / bare.p99).toFixed(2)} (target: mean at most 1.2)`);
  console.log(`posted text / bare: mean ${(raw.mean / bare.mean).toFixed(2)}, p99 ${(raw.p99 / bare.p99).toFixed(2)}`);

  // From a click on each rail item to the frame that shows its view: the view's chunk loaded and
  // rendered on its first opening, then again on a later one, with the chunk at hand.
  const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'pro' };
  const count = await app.handOver(USER);
  const labels = await app.driver.executeScript('return [...document.querySelectorAll(".pelkin-nav__item")].map((e) => e.getAttribute("aria-label"))');
  const opened = { first: [], again: [] };
  for (const round of ['first', 'again']) {
    for (let i = 0; i < count; i++) {
      opened[round].push(await app.driver.executeAsyncScript(VIEW_PAINT, i));
      await new Promise((r) => setTimeout(r, 300));
    }
  }
  console.log('rail click to the view painted (first opening, a later one):');
  labels.forEach((label, i) => console.log(`  ${label.padEnd(6)} ${ms(opened.first[i], 1).padStart(9)} ${ms(opened.again[i], 1).padStart(9)}`));

  const bundle = fs.readdirSync(path.join(repoRoot, 'web/dist/assets')).find((f) => /^index-.*\.js$/.test(f));
  const serve = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const times = [];
      for (let i = 0; i < 50; i++) {
        const t = performance.now();
        const r = await fetch('/assets/' + arguments[0], { cache: 'no-store' });
        await r.arrayBuffer();
        times.push(performance.now() - t);
      }
      times.sort((a, b) => a - b);
      done({ median: times[25], size: (await (await fetch('/assets/' + arguments[0])).arrayBuffer()).byteLength });
    })();`, bundle);
  console.log(`serving the main script bundle (${serve.size} bytes, kept decompressed after its first request): median ${ms(serve.median)}`);
} finally {
  await app?.stop();
  await xvfb.stop();
}
