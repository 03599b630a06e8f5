// Desktop benchmark: prints start-up, memory and bridge figures from one run.
// Run inside a session bus: dbus-run-session -- node tests/bench/desktop.mjs
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launchPelkin, repoRoot, waitFor } from '../harness/desktop.mjs';
import { startXvfb } from '../harness/xvfb.mjs';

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

const ms = (x) => `${x.toFixed(2)} ms`;

const xvfb = await startXvfb();
let app;
try {
  const launched = Date.now();
  app = await launchPelkin({ display: xvfb.display });
  const pidSeen = fs.statSync(path.join(app.work, 'pelkin.pid')).mtimeMs;
  const mapped = await waitFor('login mapped', () => {
    const login = app.xWindows().find((w) => w.title === 'Pelkin Login');
    return login && app.mapState(login.id) === 'IsViewable' ? Date.now() : null;
  }, { intervalMs: 5 });
  await app.useWindow('login');
  const paint = await waitFor('first paint', () => app.driver.executeScript(`
    const p = performance.getEntriesByType('paint')[0];
    return p ? performance.timeOrigin + p.startTime : (document.getElementById('root')?.childElementCount > 0 ? -1 : null);`));
  console.log(`start (program exec) to login window mapped: ${mapped - pidSeen} ms (driver launch to exec: ${pidSeen - launched} ms)`);
  console.log(paint > 0 ? `start to the page's first paint: ${(paint - pidSeen).toFixed(0)} ms` : 'first paint: not reported by the web view');

  await new Promise((r) => setTimeout(r, 3000));
  const tree = descendants(app.pid);
  console.log(`idle PSS, whole process tree (${tree.length} processes, both windows): ${(pssKiB(tree) / 1024).toFixed(1)} MiB`);

  const bridge = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const n = 10000, times = [];
      for (let i = 0; i < n; i++) {
        const t = performance.now();
        await window.__PELKIN_SHELL__.invoke('app_info', {});
        times.push(performance.now() - t);
      }
      times.sort((a, b) => a - b);
      done({ mean: times.reduce((a, b) => a + b, 0) / n, p99: times[Math.floor(n * 0.99)] });
    })();`);
  console.log(`bridge round trip of app_info over 10,000 calls: mean ${ms(bridge.mean)}, p99 ${ms(bridge.p99)}`);
  const bare = JSON.parse(execFileSync(process.env.PELKIN_BARE_BENCH ?? path.join(repoRoot, 'build/bench_bare_bridge'), {
    env: { ...process.env, DISPLAY: xvfb.display, NO_AT_BRIDGE: '1' }, timeout: 120000,
  }).toString());
  console.log(`bare WebKit reply-handler round trip, same machine and display: mean ${ms(bare.mean)}, p99 ${ms(bare.p99)}`);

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
  console.log(`serving the main script bundle (${serve.size} bytes, decompressed per request): median ${ms(serve.median)}`);
} finally {
  await app?.stop();
  await xvfb.stop();
}
