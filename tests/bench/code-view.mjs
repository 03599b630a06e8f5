// Code view benchmark: the bytes its first opening loads (stored in the program Brotli-compressed,
// and transferred as the asset scheme serves them, decompressed), the time to a ready editor in
// Chromium and in the program, and whether the login window loads any of it.
// Run inside a session bus: dbus-run-session -- node tests/bench/code-view.mjs [runs]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { launchBrowser } from '../harness/chromium.mjs';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';
import { fakeShellScript } from '../harness/fake-shell.mjs';
import { DIST, startSite } from '../harness/site.mjs';

const runs = Number(process.argv[2] ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const stored = (file) =>
  brotliCompressSync(readFileSync(join(DIST, file)), {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
  }).length;
const served = (file) => readFileSync(join(DIST, file)).length;
const kib = (n) => `${(n / 1024).toFixed(1).padStart(8)} KiB`;

// In the page: clicks the rail's code button, then the sample's index.ts once the view is there,
// and reports the milliseconds to the view and to an editor with coloured tokens.
const OPEN_AND_TIME = `
  const done = arguments[arguments.length - 1];
  const t0 = performance.now();
  let view = 0;
  document.querySelector('.pelkin-nav__item[aria-label="代码"]').click();
  const tick = () => {
    const row = document.querySelector('.file-tree__row[data-path="src/index.ts"]');
    if (!view && row) { view = performance.now() - t0; row.click(); }
    const spans = document.querySelectorAll('.code-editor__area .view-line span span');
    if (view && new Set([...spans].map((s) => s.className)).size >= 4) return done({ view, editor: performance.now() - t0 });
    requestAnimationFrame(tick);
  };
  tick();`;

function printFiles(title, files) {
  let s = 0;
  let t = 0;
  console.log(title);
  for (const file of [...files].sort()) {
    s += stored(file);
    t += served(file);
    console.log(`  ${file.padEnd(44)} stored ${kib(stored(file))}   transferred ${kib(served(file))}`);
  }
  console.log(`  ${'total'.padEnd(44)} stored ${kib(s)}   transferred ${kib(t)}`);
}

const site = await startSite();
const browser = await launchBrowser();
try {
  const login = new Set();
  const page = await browser.newPage();
  await page.addInitScript(fakeShellScript({ label: 'login' }));
  page.on('request', (r) => login.add(new URL(r.url()).pathname.slice(1)));
  await page.goto(site.url, { waitUntil: 'load' });
  await page.locator('.pelkin-login-window').waitFor({ state: 'attached' });
  await page.waitForTimeout(500);
  await page.close();
  const loginFiles = [...login].filter((f) => /\.(js|css)$/.test(f));
  printFiles('login window: script and style files', loginFiles);
  const leaked = loginFiles.filter((f) => /CodeEditor|worker|codicon/.test(f));
  console.log(`login window loads code-view files: ${leaked.length ? leaked.join(', ') : 'none'}`);

  const times = { view: [], editor: [] };
  let firstOpen = null;
  for (let i = 0; i < runs; i++) {
    const app = await openApp(browser, site, { storage: signedIn(USER_A) });
    const cdp = await app.context().newCDPSession(app);
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await app.locator('.pelkin-nav').waitFor();
    await app.waitForTimeout(300);
    const before = site.served.length;
    const t = await app.evaluate((script) => new Promise((resolve) => new Function(script)(resolve)), OPEN_AND_TIME);
    await app.waitForTimeout(1500);
    firstOpen ??= site.served.slice(before).map((p) => p.slice(1)).filter((p) => p.startsWith('assets/'));
    times.view.push(t.view);
    times.editor.push(t.editor);
    await app.close();
  }
  printFiles('code view, first opening with src/index.ts (editor, workers, fonts)', new Set(firstOpen));
  console.log(`Chromium: rail click to the view ${median(times.view).toFixed(0)} ms, to a coloured editor ${median(times.editor).toFixed(0)} ms (median of ${runs})`);
} finally {
  await browser.close();
  await site.close();
}

const app = await launchPelkin();
try {
  await app.useWindow('main');
  await app.driver.executeScript(
    `localStorage.setItem('pelkin_user', arguments[0]); localStorage.setItem('pelkin_token', 'token'); location.reload();`,
    JSON.stringify({ id: 'bench', email: 'bench@example.test', name: 'Bench', avatar: null, role: 'user', plan: 'pro' }),
  );
  await waitFor('the navigation', () => app.driver.executeScript(`return !!document.querySelector('.pelkin-nav__item[aria-label="代码"]');`));
  // A hidden view runs no animation frames: the editor draws only in a shown window.
  await waitFor('the main window shown', async () => (await app.invoke('plugin:window|show', { label: 'main' })).ok);
  await app.driver.manage().setTimeouts({ script: 120000 });
  const t = await app.driver.executeAsyncScript(OPEN_AND_TIME);
  console.log(`program: rail click to the view ${t.view.toFixed(0)} ms, to a coloured editor ${t.editor.toFixed(0)} ms (first opening)`);
} finally {
  await app.stop();
}
