// Page benchmark: the JavaScript and CSS the login window loads (bytes, Brotli-compressed as the
// program stores them) and the time from navigation to first paint in Chromium.
//   node tests/bench/page.mjs [runs]     (builds web/dist first when it is missing)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { launchBrowser } from '../harness/chromium.mjs';
import { fakeShellScript } from '../harness/fake-shell.mjs';
import { DIST, startSite } from '../harness/site.mjs';

const runs = Number(process.argv[2] ?? 5);

const stored = (file) =>
  brotliCompressSync(readFileSync(join(DIST, file)), {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
  }).length;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const site = await startSite();
const browser = await launchBrowser();
try {
  const loaded = new Set();
  const paints = [];
  const contentful = [];
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.addInitScript(fakeShellScript({ label: 'login' }));
    page.on('request', (request) => {
      const path = new URL(request.url()).pathname;
      if (/\.(js|css)$/.test(path)) loaded.add(path.slice(1));
    });
    await page.goto(site.url, { waitUntil: 'load' });
    await page.locator('.pelkin-login-window').waitFor({ state: 'attached' });
    const timing = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const read = () => Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
          requestAnimationFrame(() => setTimeout(() => resolve(read()), 50));
        }),
    );
    if (timing['first-paint'] !== undefined) paints.push(timing['first-paint']);
    if (timing['first-contentful-paint'] !== undefined) contentful.push(timing['first-contentful-paint']);
    await page.close();
  }

  const files = [...loaded].sort();
  let js = 0;
  let css = 0;
  console.log('login window: files loaded (Brotli q11, lgwin 22)');
  for (const file of files) {
    const size = stored(file);
    if (file.endsWith('.css')) css += size;
    else js += size;
    console.log(`  ${file.padEnd(32)} ${String(size).padStart(8)} bytes`);
  }
  console.log(`  JavaScript total                 ${String(js).padStart(8)} bytes`);
  console.log(`  CSS total                        ${String(css).padStart(8)} bytes`);
  console.log(`first paint (median of ${paints.length})          ${median(paints)?.toFixed(1)} ms`);
  if (contentful.length) console.log(`first contentful paint (median)  ${median(contentful).toFixed(1)} ms`);
} finally {
  await browser.close();
  await site.close();
}
