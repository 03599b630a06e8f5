// Free canvas with 200 layers in Chromium: frames per second and layer renders while one layer
// is dragged, and the time of exporting a 4096 × 4096 result. Prints figures; never fails.
import { launchBrowser } from '../harness/chromium.mjs';
import { buildFixture } from '../harness/component-page.mjs';
import { solidPng } from '../harness/png.mjs';
import { startSite } from '../harness/site.mjs';
import { createWebService, serveImages } from '../harness/web-service.mjs';

const COLUMNS = 20;
const ROWS = 10;
const SIDE = 4096;

// 200 layers tiling a 4096 × 4096 area, every fifth one a text.
function layout() {
  const width = SIDE / COLUMNS;
  const height = SIDE / ROWS;
  return Array.from({ length: COLUMNS * ROWS }, (_, i) => ({
    id: `l${i}`,
    type: i % 5 === 4 ? 'text' : 'image',
    url: i % 5 === 4 ? undefined : `/img/${i % 4}.png`,
    text: i % 5 === 4 ? `文字 ${i}` : undefined,
    x: (i % COLUMNS) * width,
    y: Math.floor(i / COLUMNS) * height,
    width,
    height,
    rotation: 0,
    visible: true,
    opacity: 1,
    zIndex: i + 1,
  }));
}

// Counts, per React commit, the memoised layer views whose render function ran.
function countLayerRenders() {
  const stats = { commits: 0, layerRenders: 0, rowRenders: 0 };
  window.__renders = stats;
  const PERFORMED_WORK = 1;
  const walk = (fiber) => {
    for (let f = fiber; f; f = f.sibling) {
      const host = f.child?.stateNode;
      if ((f.tag === 14 || f.tag === 15) && f.flags & PERFORMED_WORK && host instanceof HTMLElement) {
        if (host.classList.contains('canvas-layer')) stats.layerRenders += 1;
        if (host.classList.contains('canvas-layer-row')) stats.rowRenders += 1;
      }
      if (f.child) walk(f.child);
    }
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    isDisabled: false,
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => undefined,
    onScheduleFiberRoot: () => undefined,
    onCommitFiberUnmount: () => undefined,
    onPostCommitFiberRoot: () => undefined,
    onCommitFiberRoot: (_id, root) => {
      if (!window.__counting) return;
      stats.commits += 1;
      walk(root.current.child);
    },
  };
}

const service = createWebService();
serveImages(
  service,
  Object.fromEntries([[200, 80, 80], [80, 200, 80], [80, 80, 200], [200, 200, 80]].map((c, i) => [`/img/${i}.png`, solidPng(512, 512, c)])),
);
const fixture = await buildFixture('canvas');
const site = await startSite({ root: fixture.root, service });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.addInitScript(countLayerRenders);
  await page.addInitScript((list) => (window.__canvasLayers = list), layout());
  await page.goto(site.url);
  await page.locator('.canvas-layer').nth(199).waitFor();
  await page.evaluate(() => Promise.all([...document.images].map((i) => i.decode().catch(() => undefined))));

  const target = await page.locator('.canvas-layer[data-layer-id="l0"]').boundingBox();
  const x = target.x + 40;
  const y = target.y + 40;
  await page.mouse.move(x, y);
  await page.mouse.down();
  // The drag's moves are dispatched in the page, one per animation frame, so the figure is the
  // page's own rate and not the driver's round trip.
  const FRAMES = 120;
  const result = await page.evaluate(
    ([startX, startY, frames]) =>
      new Promise((done) => {
        window.__counting = true;
        let frame = 0;
        const began = performance.now();
        const tick = () => {
          frame += 1;
          if (frame > frames) {
            window.__counting = false;
            done({ seconds: (performance.now() - began) / 1000, renders: window.__renders });
            return;
          }
          const clientX = startX + (frame % 60) * 4;
          const clientY = startY + (frame % 30) * 3;
          window.dispatchEvent(new PointerEvent('pointermove', { clientX, clientY, bubbles: true }));
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    [x, y, FRAMES],
  );
  await page.mouse.up();
  const { seconds, renders } = result;
  console.log(`drag of one of 200 layers: ${(FRAMES / seconds).toFixed(1)} frames/s (${FRAMES} frames, one move each, ${seconds.toFixed(2)} s)`);
  console.log(
    `  per commit: ${(renders.layerRenders / renders.commits).toFixed(2)} layer views and ${(renders.rowRenders / renders.commits).toFixed(2)} panel rows rendered (${renders.commits} commits)`,
  );

  const runs = [];
  for (let run = 0; run < 3; run++) {
    const download = page.waitForEvent('download', { timeout: 120000 });
    const begun = performance.now();
    await page.getByRole('button', { name: '导出为 PNG' }).click();
    await download;
    runs.push(performance.now() - begun);
    await page.locator('.canvas-icon-btn--export:not([disabled])').waitFor();
  }
  console.log(`export of ${SIDE} × ${SIDE} (200 layers): ${runs.map((ms) => `${Math.round(ms)} ms`).join(', ')}`);
} finally {
  await browser.close();
  await site.close();
  await fixture.remove();
}
