// The real program under Xvfb: a scene laid out on the free canvas by pointer and keyboard, exported
// into the user's download folder as a PNG of the visible layers' bounds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchPelkin, makeHomeWithDownloads, waitFor } from '../harness/desktop.mjs';
import { startNotificationServer } from '../harness/desktop_services.mjs';
import { decodePng } from '../harness/png.mjs';

const USER = { id: 'u1', email: 'tester@example.test', name: 'tester', username: 'tester', avatar: null, role: 'user', plan: 'pro' };
const SHOTS = process.env.PELKIN_SCREENSHOTS;  // a folder to keep the view's screenshot in, when set
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const EXPORTED = /^pelkin-canvas-\d+\.png$/;

describe('free canvas export in the desktop program', { timeout: 180000 }, () => {
  let app;
  let notifier;
  let folder;
  const script = (js, ...args) => app.driver.executeScript(js, ...args);

  // The layers as drawn, front-most first, in world units (the view stays at pan 0 and zoom 1).
  const drawnLayers = () => script(`
    return [...document.querySelectorAll('.canvas-layer-row')].map((row) => {
      const id = row.dataset.layerId;
      const el = document.querySelector('.canvas-layer[data-layer-id="' + id + '"]');
      const s = el && el.style;
      return { id, shown: !!el, text: row.querySelector('.canvas-layer-row__name').textContent,
               ...(s && { x: parseFloat(s.left), y: parseFloat(s.top), width: parseFloat(s.width), height: parseFloat(s.height) }) };
    });
  `);
  const centreOf = (selector) => script(`
    const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  `, selector);
  // A real press, move and release of the mouse, as a user drags. The pointer arrives at the start
  // in a step of its own: a press in the same sequence can land on the way there.
  const drag = async (from, dx, dy) => {
    await app.driver.actions({ async: true }).move({ x: from.x, y: from.y, duration: 0 }).perform();
    await app.driver.actions({ async: true }).press()
      .move({ x: from.x + dx / 2, y: from.y + dy / 2, duration: 100 })
      .move({ x: from.x + dx, y: from.y + dy, duration: 100 })
      .release().perform();
  };
  // The text tool adds a layer at the viewport's centre with its text field open; typing ends with Enter.
  const addText = async (typed = '') => {
    const count = (await drawnLayers()).length;
    await app.driver.findElement(By.css('.canvas-tool[title="文字"]')).click();
    await waitFor('the text field', () => script(`return document.activeElement?.classList.contains('canvas-layer__input')`));
    await app.driver.actions({ async: true }).sendKeys(`${typed}\uE007`).perform();
    await waitFor('the text stored', () => script(`return !document.querySelector('.canvas-layer__input')`));
    const layers = await drawnLayers();
    assert.equal(layers.length, count + 1);
    return layers[0];
  };

  before(async () => {
    notifier = await startNotificationServer();
    let home;
    ({ home, folder } = makeHomeWithDownloads());
    app = await launchPelkin({ home });
    await app.useWindow('login');
    await waitFor('the login page', () => script(`return !!document.querySelector('.pelkin-login-window')`));
    await app.handOver(USER);
    await waitFor('the canvas', () => script(`
      document.querySelector('.pelkin-nav__item[aria-label="自由画布"]')?.click();
      return !!document.querySelector('.canvas-root');
    `));
    // Layers are placed at the viewport's centre, which moves while the view's entrance plays.
    await waitFor('the view to settle', () => script(`
      return document.querySelector('.pelkin-view-wrapper').getAnimations({ subtree: true })
        .every((a) => a.playState === 'finished' || a.effect.getComputedTiming().iterations === Infinity);
    `));
  });
  after(async () => {
    await app?.stop();
    await notifier?.stop();
  });

  it('lays out texts by pointer and keyboard and exports the visible ones into the download folder', async () => {
    const first = await addText('Pelkin');
    assert.equal(first.text, 'Pelkin');
    assert.deepEqual([first.width, first.height], [200, 36]);

    // The second text: moved by (+150, +120), then grown from its south-east handle by (+60, +40).
    const second = await addText();
    assert.equal(second.text, '双击编辑文字');
    const from = await centreOf(`.canvas-layer[data-layer-id="${second.id}"]`);
    await drag(from, 150, 120);
    // The frame's handle is pressed where the screen shows it once the text lies under the released
    // pointer: the drag's last move can be drawn after the actions' call has returned, and a handle
    // read before that would be pressed where it stood.
    const corner = { x: from.x + 150 + second.width / 2, y: from.y + 120 + second.height / 2 };
    const handle = await waitFor('the frame moved with the text', async () => {
      const at = await centreOf('.canvas-handle--se');
      return Math.abs(at.x - corner.x) <= 1.5 && Math.abs(at.y - corner.y) <= 1.5 && at;
    });
    await drag(handle, 60, 40);

    // Escape drops the selection, and the screen shows no trace of its frame's handles.
    const corners = await script(`
      const r = document.querySelector('.canvas-selection').getBoundingClientRect();
      return [[r.left, r.top], [r.right, r.top], [r.left, r.bottom], [r.right, r.bottom]].map(([x, y]) => [Math.round(x), Math.round(y)]);
    `);
    const place = app.geometry(app.xWindows().find((w) => w.title === 'Pelkin').id);
    await app.driver.actions({ async: true }).sendKeys('\uE00C').perform();
    await waitFor('the handles gone from the screen', () => {
      const screen = decodePng(fs.readFileSync(app.captureScreen('deselected')));
      return corners.every(([cx, cy]) => {
        for (let y = cy - 12; y <= cy + 12; y++) {
          for (let x = cx - 12; x <= cx + 12; x++) {
            const [r, g, b] = screen.at(place.x + x, place.y + y);
            if (b > 200 && r < 80 && g < 170) return false;  // the handles' accent blue
          }
        }
        return true;
      });
    }, { timeoutMs: 10000, intervalMs: 500 });

    // The third: moved up and left, then hidden, so it must not widen the export.
    const third = await addText();
    await drag(await centreOf(`.canvas-layer[data-layer-id="${third.id}"]`), -150, -100);
    await app.driver.findElement(By.css(`.canvas-layer-row[data-layer-id="${third.id}"] button[title="隐藏"]`)).click();

    // Each text starts at the viewport's centre, which a busy machine can still see settle by a
    // fraction of a pixel; the drags' own distances are exact.
    const [hidden, moved, fixed] = await drawnLayers();
    assert.deepEqual([hidden.id, hidden.shown, moved.id, fixed.id], [third.id, false, second.id, first.id]);
    assert.deepEqual([fixed.width, fixed.height, moved.width, moved.height], [200, 36, 260, 76]);
    const offset = { x: moved.x - fixed.x, y: moved.y - fixed.y };
    assert.ok(Math.abs(offset.x - 150) < 1 && Math.abs(offset.y - 120) < 1, `the moved text at ${JSON.stringify(offset)}`);
    if (SHOTS) await new Promise((r) => setTimeout(r, 1000));  // let the view paint before the shot
    if (SHOTS) fs.writeFileSync(path.join(SHOTS, 'canvas.png'), app.captureWindow('canvas', 'Pelkin'));

    await app.driver.findElement(By.css('.canvas-icon-btn--export')).click();
    const name = await waitFor('the exported file', () => fs.readdirSync(folder).find((f) => EXPORTED.test(f)), { timeoutMs: 30000 });
    await notifier.waitFor('the download notification', (r) => r.summary === '下载完成' && r.body === name);
    assert.deepEqual(fs.readdirSync(folder), [name]);
    assert.equal(await script(`return document.querySelector('.canvas-error')?.textContent ?? null`), null);

    // The bounds of the two visible layers, one pixel per world unit, rounded up: about 410 × 196.
    const png = fs.readFileSync(path.join(folder, name));
    assert.deepEqual(png.subarray(0, 8), PNG_SIGNATURE);
    assert.equal(png.toString('latin1', 12, 16), 'IHDR');
    const image = decodePng(png);
    assert.deepEqual([image.width, image.height], [Math.ceil(offset.x + 260), Math.ceil(offset.y + 76)]);

    // White everywhere outside the two boxes; each box holds its text in the text colour, the
    // taller box in the larger font.
    const boxes = [{ x: 0, y: 0, width: 200, height: 36 }, { ...offset, width: 260, height: 76 }];
    const inked = boxes.map(() => ({ count: 0, top: Infinity, bottom: -Infinity }));
    let stray = 0;
    for (let y = 0; y < image.height; y++) {
      for (let x = 0; x < image.width; x++) {
        const [r, g, b, a] = image.at(x, y);
        assert.equal(a, 255);
        const dark = r < 60 && g < 60 && b < 80;
        const box = boxes.findIndex((o) => x >= Math.floor(o.x) && x < o.x + o.width && y >= Math.floor(o.y) && y < o.y + o.height);
        if (box < 0) stray += r + g + b === 765 ? 0 : 1;
        else if (dark) {
          const ink = inked[box];
          ink.count += 1;
          ink.top = Math.min(ink.top, y);
          ink.bottom = Math.max(ink.bottom, y);
        }
      }
    }
    assert.equal(stray, 0, 'pixels drawn outside the layers');
    assert.ok(inked.every((ink) => ink.count > 50), `text pixels per layer: ${inked.map((i) => i.count)}`);
    const [small, large] = inked.map((ink) => ink.bottom - ink.top + 1);
    assert.ok(large > small * 1.5, `text heights ${small} and ${large}`);
  });
});
