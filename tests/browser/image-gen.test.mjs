// The image generation view in Chromium against the mock web service: text to image, an edit of
// an uploaded image, uploads that overlap, an oversized file refused before any request,
// regenerate, preview keys, copy link, and a download that gets no image in time.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, it } from 'node:test';
import { openApp, pauseClockAhead, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { SERVICE_BASE } from '../harness/service-host.mjs';
import { REPO_ROOT } from '../harness/site.mjs';
import { createWebService, neverAnswer } from '../harness/web-service.mjs';

const PNG = readFileSync(join(REPO_ROOT, 'web/public/icon-192.png'));
const IMAGES = Array.from({ length: 8 }, (_, i) => `/img/${i}.png`);
// The page's limit for an image it fetches (web/src/lib/time-limits.ts).
const IMAGE_LOAD_MS = 60000;
// A generation with this prompt answers an image the service never sends.
const SLOW_PROMPT = '下载不到的图';
const SLOW_IMAGE = `${SERVICE_BASE}/img/slow.png`;

describe('image generation view', { timeout: 90000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });
  let served = 0;

  before(() => {
    for (const path of [...IMAGES, '/uploads/source.png', '/uploads/a.png', '/uploads/b.png']) {
      service.route('GET', path, () => ({ body: PNG, type: 'image/png' }));
    }
    service.route('GET', '/img/slow.png', neverAnswer);
    service.route('GET', '/api/image/models', () => ({ json: { models: ['model-a', { id: 'model-b', name: 'Model B', description: '第二个' }] } }));
    // Each generate answers as many new addresses as were asked for, from the service host.
    service.route('POST', '/api/image/generate', ({ body }) => ({
      json: {
        images: Array.from({ length: body.count }, () => (body.prompt === SLOW_PROMPT ? SLOW_IMAGE : `${SERVICE_BASE}${IMAGES[served++ % IMAGES.length]}`)),
        urls: ['ignored'],
      },
    }));
    service.route('POST', '/api/image/edit', () => ({ json: { data: { urls: [`${SERVICE_BASE}${IMAGES[7]}`] } } }));
    service.route('POST', '/api/upload', () => ({ json: { data: { url: `${SERVICE_BASE}/uploads/source.png` } } }));
  });

  async function openView({ clock = false } = {}) {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), clock });
    await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 20000 });
    await page.locator('.pelkin-nav__item[aria-label="图片生成"]').click();
    await page.locator('.imggen-model__name', { hasText: 'model-a' }).waitFor();
    return page;
  }
  const posted = (path) => service.requests.filter((r) => r.path === path);
  const cards = (page) => page.locator('.imggen-card');

  it('makes images from text, regenerates one, steps the preview by keys and copies a link', async () => {
    const page = await openView();
    try {
      await page.getByPlaceholder(/描述你想要生成的画面/).fill(' 月球上的柴犬 ');
      await page.getByRole('button', { name: '3', exact: true }).click();
      await page.getByRole('button', { name: '动漫' }).click();
      await page.getByRole('button', { name: '生成图片' }).click();
      await cards(page).nth(2).waitFor();
      assert.deepEqual(posted('/api/image/generate').at(-1).body, {
        prompt: '月球上的柴犬', model: 'model-a', size: '1024x1024', count: 3, style: 'anime',
      });
      assert.equal(await page.locator('.imggen-results__count').textContent(), '3');
      await page.waitForFunction(() => {
        const img = document.querySelector('.imggen-card__image');
        return img?.complete && img.naturalWidth > 0;  // the service host's image reached the page
      });

      await cards(page).last().getByRole('button', { name: '重新生成' }).click();
      await cards(page).nth(5).waitFor();
      assert.equal(posted('/api/image/generate').length, 2);
      assert.deepEqual(posted('/api/image/generate')[1].body, posted('/api/image/generate')[0].body);

      await cards(page).first().locator('.imggen-card__open').click();
      const position = page.locator('.imggen-lightbox__pos');
      assert.equal(await position.textContent(), '1 / 6');
      await page.keyboard.press('ArrowLeft');
      assert.equal(await position.textContent(), '6 / 6');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      assert.equal(await position.textContent(), '2 / 6');
      await page.locator('.imggen-lightbox__image').click();  // the image area keeps it open
      assert.equal(await page.locator('.imggen-lightbox').count(), 1);
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('.imggen-lightbox').count(), 0);

      await suite.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: suite.site.url });
      const first = cards(page).first();
      await first.getByRole('button', { name: '复制链接' }).click();
      await first.locator('button[title="已复制"]').waitFor();
      const url = await first.locator('.imggen-card__image').getAttribute('src');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), url);
      await first.locator('button[title="复制链接"]').waitFor({ timeout: 3000 });
    } finally {
      await page.close();
    }
  });

  it('uploads a source image and edits it by an instruction', async () => {
    const page = await openView();
    try {
      await page.getByRole('tab', { name: '图生图' }).click();
      assert.equal(await page.getByRole('button', { name: '编辑图片' }).isDisabled(), true);
      await page.locator('.imggen-upload input[type=file]').setInputFiles({ name: 'cat.png', mimeType: 'image/png', buffer: PNG });
      await page.locator(`.imggen-upload__preview[src="${SERVICE_BASE}/uploads/source.png"]`).waitFor();
      const upload = posted('/api/upload').at(-1);
      assert.match(upload.headers['content-type'], /^multipart\/form-data; boundary=/);
      assert.match(upload.body, /name="file"; filename="cat.png"/);

      await page.getByPlaceholder(/描述你想要的修改/).fill('换成星空背景');
      await page.getByRole('button', { name: '编辑图片' }).click();
      await cards(page).first().waitFor();
      assert.deepEqual(posted('/api/image/edit').at(-1).body, {
        prompt: '换成星空背景', imageUrl: `${SERVICE_BASE}/uploads/source.png`, model: 'model-a', strength: 0.6,
      });
    } finally {
      await page.close();
    }
  });

  it('keeps "编辑图片" disabled while the source uploads, and an older upload\'s end leaves the newer one running', async () => {
    // Each upload waits until the test answers it with an address.
    const held = [];
    service.route('POST', '/api/upload', () => new Promise((resolve) => held.push((path) => resolve({ json: { url: `${SERVICE_BASE}${path}` } }))));
    const page = await openView();
    try {
      await page.getByRole('tab', { name: '图生图' }).click();
      await page.getByPlaceholder(/描述你想要的修改/).fill('换成星空背景');
      const chooser = page.locator('.imggen-upload input[type=file]');
      const submit = page.getByRole('button', { name: '编辑图片' });
      const busy = page.locator('.imggen-upload__busy', { hasText: '上传中…' });
      await chooser.setInputFiles({ name: 'a.png', mimeType: 'image/png', buffer: PNG });
      await busy.waitFor();
      assert.equal(await submit.isDisabled(), true);
      // "更换" while the first upload runs: a second one.
      await chooser.setInputFiles({ name: 'b.png', mimeType: 'image/png', buffer: PNG });
      for (let i = 0; i < 250 && held.length < 2; i++) await page.waitForTimeout(20);
      assert.equal(held.length, 2);

      const answered = page.waitForResponse((r) => r.url().endsWith('/api/upload'));
      held[0]('/uploads/a.png');
      await answered;
      await page.waitForTimeout(300);
      assert.equal(await busy.count(), 1, 'the newer upload still shows its spinner');
      assert.match(await page.locator('.imggen-upload__preview').getAttribute('src'), /^blob:/);
      assert.equal(await submit.isDisabled(), true);

      held[1]('/uploads/b.png');
      await page.locator(`.imggen-upload__preview[src="${SERVICE_BASE}/uploads/b.png"]`).waitFor();
      assert.equal(await busy.count(), 0);
      await submit.click();
      await cards(page).first().waitFor();
      assert.equal(posted('/api/image/edit').at(-1).body.imageUrl, `${SERVICE_BASE}/uploads/b.png`);
    } finally {
      service.route('POST', '/api/upload', () => ({ json: { data: { url: `${SERVICE_BASE}/uploads/source.png` } } }));
      await page.close();
    }
  });

  it('a download that gets no image within the time limit opens the address in a new window', async () => {
    const page = await openView({ clock: true });
    try {
      await page.evaluate(() => {
        window.__opened = [];
        window.open = (...args) => void window.__opened.push(args);
      });
      await page.getByPlaceholder(/描述你想要生成的画面/).fill(SLOW_PROMPT);
      await page.getByRole('button', { name: '1', exact: true }).click();
      await page.getByRole('button', { name: '生成图片' }).click();
      const card = cards(page).first();
      await card.waitFor();
      // The service holds the image: the download's fetch waits.
      await card.getByRole('button', { name: '下载', exact: true }).click();

      const opened = () => page.evaluate(() => window.__opened);
      await pauseClockAhead(page);
      await page.clock.fastForward(IMAGE_LOAD_MS - 2000);
      await page.waitForTimeout(300);
      assert.deepEqual(await opened(), [], 'still waiting short of the limit');
      await page.clock.fastForward(4000);
      await page.clock.resume();
      await page.waitForFunction(() => window.__opened.length > 0);
      assert.deepEqual(await opened(), [[SLOW_IMAGE, '_blank', 'noopener,noreferrer']]);
    } finally {
      await page.unrouteAll({ behavior: 'ignoreErrors' });
      await page.close();
    }
  });

  it('refuses a 12 MB file with no request', async () => {
    const page = await openView();
    try {
      await page.getByRole('tab', { name: '风格迁移' }).click();
      const uploads = posted('/api/upload').length;
      // Made in the page: 12 MB through the driver's pipe is slow enough to time out under load.
      await page.evaluate(() => {
        const input = document.querySelector('.imggen-upload input[type=file]');
        const chosen = new DataTransfer();
        chosen.items.add(new File([new Uint8Array(12 * 1024 * 1024)], 'big.png', { type: 'image/png' }));
        input.files = chosen.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      });
      await page.locator('.imggen-error', { hasText: '文件过大，最大支持 10MB' }).waitFor();
      assert.equal(await page.locator('.imggen-error__title').textContent(), '生成失败');
      assert.equal(await page.locator('.imggen-upload__preview').count(), 0);
      assert.equal(posted('/api/upload').length, uploads);
      assert.equal(await page.getByRole('button', { name: '开始迁移' }).isDisabled(), true);
    } finally {
      await page.close();
    }
  });
});
