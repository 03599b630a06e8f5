// The free canvas in Chromium against the mock web service: moving, resizing and reordering
// layers, inpainting under a painted mask, outpainting, generation and export.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { launchBrowser } from '../harness/chromium.mjs';
import { buildFixture } from '../harness/component-page.mjs';
import { pngDataUrl, pngSize, solidPng } from '../harness/png.mjs';
import { startSite } from '../harness/site.mjs';
import { createWebService, serveImages } from '../harness/web-service.mjs';

const RED = [220, 30, 40];
const BLUE = [30, 60, 200];
const GREEN = [20, 180, 60];
const IMAGES = {
  '/img/red.png': solidPng(1024, 1024, RED),
  '/img/blue.png': solidPng(1024, 768, BLUE),
  '/img/green.png': solidPng(64, 64, GREEN),
};

const layer = (id, fields) => ({
  id,
  type: 'image',
  url: '/img/blue.png',
  x: 0,
  y: 0,
  width: 360,
  height: 270,
  rotation: 0,
  visible: true,
  opacity: 1,
  zIndex: 1,
  ...fields,
});

// The layer's box and stacking order as drawn.
const drawn = (page, id) =>
  page.evaluate((layerId) => {
    const el = document.querySelector(`.canvas-layer[data-layer-id="${layerId}"]`);
    if (!el) return null;
    const s = el.style;
    return { x: parseFloat(s.left), y: parseFloat(s.top), width: parseFloat(s.width), height: parseFloat(s.height), z: Number(s.zIndex) };
  }, id);

// The RGBA values of an image (a data address) at the given points, decoded by the browser.
const pixelsAt = (page, url, points) =>
  page.evaluate(
    async ([src, at]) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      return at.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data));
    },
    [url, points],
  );

const near = (actual, expected, tolerance = 3) =>
  assert.ok(
    expected.every((v, i) => Math.abs(actual[i] - v) <= tolerance),
    `pixel ${JSON.stringify(actual)} is not ${JSON.stringify(expected)}`,
  );
const WHITE = [255, 255, 255, 255];
const BLACK = [0, 0, 0, 255];
const opaque = (rgb) => [...rgb, 255];

describe('free canvas', { timeout: 240000 }, () => {
  const service = createWebService();
  serveImages(service, IMAGES);
  let fixture;
  let site;
  let browser;
  before(async () => {
    fixture = await buildFixture('canvas');
    site = await startSite({ root: fixture.root, service });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
    await fixture?.remove();
  });

  // A page with the given starting layers; `run` gets the page and the viewport's corner.
  async function withCanvas(layers, run) {
    const page = await browser.newPage();
    // Generous bounds: the suite shares the machine with other builds.
    page.setDefaultTimeout(30000);
    page.setDefaultNavigationTimeout(60000);
    try {
      await page.setViewportSize({ width: 1440, height: 900 });
      await page.addInitScript((list) => (window.__canvasLayers = list), layers);
      await page.goto(site.url);
      await page.locator('.canvas-root').waitFor();
      const box = await page.locator('.canvas-viewport').boundingBox();
      await run(page, { left: box.x, top: box.y });
    } finally {
      await page.close();
    }
  }

  const editRequests = () => service.requests.filter((r) => r.path === '/api/image/edit');

  it('moves a layer by its drag and resizes it from its handles', async () => {
    await withCanvas([layer('a', { x: 40, y: 40 })], async (page, v) => {
      await page.mouse.move(v.left + 200, v.top + 150);
      await page.mouse.down();
      await page.mouse.move(v.left + 300, v.top + 200, { steps: 4 });
      await page.mouse.up();
      assert.deepEqual(await drawn(page, 'a'), { x: 140, y: 90, width: 360, height: 270, z: 1 });

      const handle = async (dir, dx) => {
        const h = await page.locator(`.canvas-handle--${dir}`).boundingBox();
        await page.mouse.move(h.x + h.width / 2, h.y + h.height / 2);
        await page.mouse.down();
        await page.mouse.move(h.x + h.width / 2 + dx, h.y + h.height / 2, { steps: 3 });
        await page.mouse.up();
      };
      await handle('se', 90);
      assert.deepEqual(await drawn(page, 'a'), { x: 140, y: 90, width: 450, height: 337.5, z: 1 });
      await handle('w', 600);
      assert.deepEqual(await drawn(page, 'a'), { x: 566, y: 90, width: 24, height: 337.5, z: 1 });
      assert.equal(await page.locator('.canvas-layer-row__size').innerText(), '24 × 338');
    });
  });

  it('zooms about the pointer with the wheel, without scrolling the page', async () => {
    await withCanvas([layer('a', { x: 100, y: 100 })], async (page, v) => {
      await page.mouse.move(v.left + 100, v.top + 100);
      await page.mouse.wheel(0, -100);
      await page.locator('.canvas-status__zoom', { hasText: '110%' }).waitFor();
      const corner = await page.locator('.canvas-layer').boundingBox();
      assert.ok(Math.abs(corner.x - (v.left + 100)) < 0.5 && Math.abs(corner.y - (v.top + 100)) < 0.5);
      assert.equal(await page.evaluate(() => window.scrollY), 0);
    });
  });

  it('dragging the last panel row onto the first brings it to the front and renumbers all', async () => {
    const three = [layer('a', { zIndex: 1 }), layer('b', { x: 50, zIndex: 2 }), layer('c', { x: 100, zIndex: 3 })];
    await withCanvas(three, async (page) => {
      const rows = page.locator('.canvas-layer-row');
      await rows.nth(2).dragTo(rows.nth(0));
      const order = await rows.evaluateAll((els) => els.map((e) => e.dataset.layerId));
      assert.deepEqual(order, ['a', 'c', 'b']);
      assert.deepEqual(
        await Promise.all(['a', 'b', 'c'].map(async (id) => (await drawn(page, id)).z)),
        [3, 1, 2],
      );
    });
  });

  it('inpaints under the painted mask and replaces the image once it loads', async () => {
    await withCanvas([layer('a', { x: 40, y: 40 })], async (page, v) => {
      service.route('POST', '/api/image/edit', () => ({ json: { images: [{ url: `${site.url}/img/green.png` }] } }));
      const before = editRequests().length;
      await page.locator('.canvas-layer').dblclick();
      await page.locator('.canvas-overlay').waitFor();
      await page.getByRole('button', { name: '应用重绘' }).waitFor();
      await page.locator('.canvas-edit-panel textarea').fill('一片草地');
      await page.getByRole('button', { name: '应用重绘' }).click();
      await page.locator('.canvas-error', { hasText: '请先涂抹重绘区域' }).waitFor();
      assert.equal(editRequests().length, before);

      // A stroke from (50, 60) to (150, 60) of the layer, 28 px wide.
      await page.mouse.move(v.left + 90, v.top + 100);
      await page.mouse.down();
      await page.mouse.move(v.left + 190, v.top + 100, { steps: 5 });
      await page.mouse.up();
      await page.getByRole('button', { name: '应用重绘' }).click();
      await page.locator('.canvas-edit-panel').waitFor({ state: 'detached' });

      const sent = editRequests().at(-1).body;
      assert.equal(sent.prompt, '一片草地');
      assert.equal(sent.model, 'wanx2.1-imageedit');
      assert.equal(sent.imageUrl, '/img/blue.png');
      assert.deepEqual(pngSize(sent.maskUrl), { width: 360, height: 270 });
      const [start, middle, end, below, far] = await pixelsAt(page, sent.maskUrl, [[50, 60], [100, 60], [150, 60], [100, 80], [300, 200]]);
      for (const p of [start, middle, end]) near(p, WHITE);
      near(below, BLACK);
      near(far, BLACK);
      assert.equal(await page.locator('.canvas-layer img').getAttribute('src'), `${site.url}/img/green.png`);
      assert.deepEqual(await drawn(page, 'a'), { x: 40, y: 40, width: 360, height: 270, z: 1 });
    });
  });

  it('an edited image that fails to load leaves the layer as it was, with the failure text', async () => {
    await withCanvas([layer('a', { x: 40, y: 40 })], async (page) => {
      service.route('POST', '/api/image/edit', () => ({ json: { url: `${site.url}/img/missing.png` } }));
      await page.locator('.canvas-layer').click();
      await page.getByRole('button', { name: '扩图' }).click();
      await page.getByRole('button', { name: '应用扩图' }).click();
      await page.locator('.canvas-error', { hasText: '图片加载失败' }).waitFor();
      assert.equal(await page.locator('.canvas-layer img').getAttribute('src'), '/img/blue.png');
      assert.deepEqual(await drawn(page, 'a'), { x: 40, y: 40, width: 360, height: 270, z: 1 });
      assert.equal(await page.locator('.canvas-edit-panel').count(), 1);
    });
  });

  const outpaints = [
    { direction: '左', size: { width: 1536, height: 768 }, white: [100, 300], black: [1000, 300], box: { x: -180, y: 0, width: 540, height: 270 } },
    { direction: '四周', size: { width: 2048, height: 1536 }, white: [1700, 100], black: [600, 500], box: { x: -180, y: -135, width: 720, height: 540 } },
  ];
  for (const c of outpaints) {
    it(`outpaints ${c.direction}: source and mask sizes from their PNG headers, and the new box`, async () => {
      await withCanvas([layer('a')], async (page) => {
        service.route('POST', '/api/image/edit', () => ({ json: { data: [{ url: `${site.url}/img/green.png` }] } }));
        await page.locator('.canvas-layer').click({ position: { x: 300, y: 200 } });
        await page.getByRole('button', { name: '扩图' }).click();
        await page.getByRole('button', { name: c.direction, exact: true }).click();
        await page.getByRole('button', { name: '应用扩图' }).click();
        await page.locator('.canvas-edit-panel').waitFor({ state: 'detached' });
        const sent = editRequests().at(-1).body;
        assert.equal(sent.prompt, '自然扩展图像内容');
        assert.deepEqual(pngSize(sent.imageUrl), c.size);
        assert.deepEqual(pngSize(sent.maskUrl), c.size);
        const [white, black] = await pixelsAt(page, sent.maskUrl, [c.white, c.black]);
        near(white, WHITE);
        near(black, BLACK);
        const [margin, placed] = await pixelsAt(page, sent.imageUrl, [c.white, c.black]);
        assert.equal(margin[3], 0);
        near(placed, opaque(BLUE));
        assert.deepEqual(await drawn(page, 'a'), { ...c.box, z: 1 });
      });
    });
  }

  it('an inpaint edit ends when its layer is selected away, and a text edit cancelled by Escape stores nothing', async () => {
    const text = { type: 'text', text: '标题', url: undefined, x: 500, y: 400, width: 200, height: 36, zIndex: 2 };
    await withCanvas([layer('a'), layer('t', text)], async (page) => {
      await page.locator('.canvas-layer[data-layer-id="a"]').dblclick({ position: { x: 300, y: 200 } });
      await page.locator('.canvas-overlay').waitFor();
      await page.locator('.canvas-layer-row[data-layer-id="t"]').click();
      await page.locator('.canvas-overlay').waitFor({ state: 'detached' });
      assert.equal(await page.locator('.canvas-status').innerText(), '100%\n选择模式\n2 图层');

      await page.locator('.canvas-layer[data-layer-id="t"]').dblclick();
      await page.locator('.canvas-layer__input').fill('改过的');
      await page.keyboard.press('Escape');
      await page.locator('.canvas-layer__input').waitFor({ state: 'detached' });
      assert.equal(await page.locator('.canvas-layer__text').innerText(), '标题');
      await page.locator('.canvas-layer[data-layer-id="t"]').dblclick();
      await page.locator('.canvas-layer__input').fill('存下的');
      await page.keyboard.press('Enter');
      assert.equal(await page.locator('.canvas-layer__text').innerText(), '存下的');
    });
  });

  it('generates a 768x1024 image as a 270 × 360 layer centred in the viewport; a relative address is no image', async () => {
    service.route('GET', '/api/image/models', () => ({ json: { models: [{ id: 'm1', name: 'Model One' }] } }));
    service.route('POST', '/api/image/generate', () => ({ json: { data: [{ url: '/img/red.png' }] } }));
    await withCanvas([], async (page) => {
      await page.locator('.canvas-model__button', { hasText: 'Model One' }).waitFor();
      await page.locator('.canvas-prompt').fill('  日落  ');
      await page.locator('.canvas-size[title="768x1024"]').click();
      await page.getByRole('button', { name: '生成到画布' }).click();
      await page.locator('.canvas-error', { hasText: '未返回任何图片，请稍后重试' }).waitFor();
      assert.equal(await page.locator('.canvas-layer').count(), 0);

      service.route('POST', '/api/image/generate', () => ({ json: { data: [{ url: `${site.url}/img/red.png` }] } }));
      await page.getByRole('button', { name: '生成到画布' }).click();
      await page.locator('.canvas-layer').waitFor();
      const sent = service.requests.filter((r) => r.path === '/api/image/generate').at(-1).body;
      assert.deepEqual(sent, { prompt: '日落', model: 'm1', size: '768x1024', count: 1 });
      const vp = await page.locator('.canvas-viewport').boundingBox();
      const id = await page.locator('.canvas-layer').getAttribute('data-layer-id');
      assert.deepEqual(await drawn(page, id), { x: vp.width / 2 - 135, y: vp.height / 2 - 180, width: 270, height: 360, z: 1 });
      assert.equal(await page.locator('.canvas-layer-row--selected').getAttribute('data-layer-id'), id);
    });
  });

  it('a text lands at the viewport’s own centre while the view around it is scaled, as in its entrance', async () => {
    await withCanvas([], async (page) => {
      const vp = await page.locator('.canvas-viewport').boundingBox();
      await page.locator('.canvas-root').evaluate((el) => (el.style.transform = 'scale(0.9)'));
      await page.locator('.canvas-tool[title="文字"]').click();
      const id = await page.locator('.canvas-layer').getAttribute('data-layer-id');
      assert.deepEqual(await drawn(page, id), { x: vp.width / 2 - 100, y: vp.height / 2 - 18, width: 200, height: 36, z: 1 });
    });
  });

  it('exports the visible layers as a PNG of their bounds, drawn in order with their opacity', async () => {
    const layout = [
      layer('red', { url: '/img/red.png', width: 360, height: 360, zIndex: 1 }),
      layer('blue', { x: 500, y: 100, zIndex: 2 }),
      layer('green', { url: '/img/green.png', x: 200, y: 200, width: 100, height: 100, opacity: 0.5, zIndex: 3 }),
      layer('hidden', { x: 3000, y: 3000, visible: false }),
    ];
    await withCanvas(layout, async (page) => {
      const download = page.waitForEvent('download');
      await page.getByRole('button', { name: '导出为 PNG' }).click();
      const file = await download;
      assert.match(file.suggestedFilename(), /^pelkin-canvas-\d+\.png$/);
      const png = await readFile(await file.path());
      assert.deepEqual(pngSize(png), { width: 860, height: 370 });
      const [red, between, blue, aboveBlue, blended, corner] = await pixelsAt(page, pngDataUrl(png), [
        [10, 10],
        [430, 200],
        [600, 200],
        [600, 20],
        [250, 250],
        [859, 369],
      ]);
      near(red, opaque(RED));
      near(between, WHITE);
      near(blue, opaque(BLUE));
      near(aboveBlue, WHITE);
      near(blended, [120, 105, 50, 255], 3);
      near(corner, opaque(BLUE));
    });
  });
});
