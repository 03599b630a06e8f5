// The chat view and the conversation list in Chromium against the web-service stand-in: the
// model list, uploads with their fallbacks and size limit, and renaming.
import assert from 'node:assert/strict';
import { mkdtemp, open, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openApp, sendChat, signedIn, storedJson, USER_A, waitReplyEnd } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { buildFixture } from '../harness/component-page.mjs';
import { startSite } from '../harness/site.mjs';
import { createWebService, done } from '../harness/web-service.mjs';

const MODELS = [
  { id: 'm-first', name: '第一模型', description: '快速', vision: true, reasoning: false, brand: 'Alpha' },
  { id: 'qwen3.6-flash', name: 'Qwen Flash', description: '默认', vision: false, reasoning: true, brand: 'Qwen' },
];
// A 1 by 1 PNG.
const DOT_PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
const MIB = 1024 * 1024;
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
// Polls `check` every 25 ms for at most `ms`.
async function until(check, ms = 5000) {
  for (let waited = 0; waited < ms && !(await check()); waited += 25) await wait(25);
}

const label = (page) => page.locator('.model-dropdown__label').textContent();
const uploads = (service) => service.requests.filter((r) => r.path === '/api/upload');
const attachments = (page) => page.locator('.chat-attachment');

describe('chat view', { timeout: 180000 }, () => {
  let fixtureSite;
  let fixture;
  let files;
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  before(async () => {
    fixture = await buildFixture('chat-panel');
    fixtureSite = await startSite({ root: fixture.root, service });
    files = await mkdtemp(join(tmpdir(), 'pelkin-uploads-'));
    await writeFile(join(files, 'dot.png'), DOT_PNG);
    await writeFile(join(files, 'notes.txt'), 'notes');
    // A sparse 60 MiB file.
    const big = await open(join(files, 'big.bin'), 'w');
    await big.truncate(60 * MIB);
    await big.close();
    service.route('GET', '/api/models', () => ({ json: { success: true, data: MODELS } }));
    service.onChat((c) => c.send(done('好的')));
  });
  after(async () => {
    await fixtureSite?.close();
    await fixture?.remove();
    if (files) await rm(files, { recursive: true, force: true });
  });

  it('keeps the shell model, lists the models in order, and a picked model is the one asked for', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    try {
      await page.locator('.model-dropdown__label', { hasText: 'Qwen Flash' }).waitFor();
      assert.equal(await page.locator('.model-dropdown__brand').textContent(), 'Qwen');
      await page.locator('.model-dropdown__trigger').click();
      assert.deepEqual(await page.locator('.model-dropdown__item-name').allTextContents(), ['第一模型', 'Qwen Flash']);
      assert.deepEqual(await page.locator('.model-dropdown__item--active .model-dropdown__item-name').allTextContents(), ['Qwen Flash']);
      await page.locator('.model-dropdown__item', { hasText: '第一模型' }).click();
      assert.equal(await page.locator('.model-dropdown__menu').count(), 0);
      assert.equal(await label(page), '第一模型');

      const chats = service.chats.length;
      await sendChat(page, 'hi');
      await waitReplyEnd(page);
      assert.equal(service.chats[chats].request.model, 'm-first');
    } finally {
      await page.close();
    }
  });

  it('the input grows with its text up to 200 px and is one line again after sending', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    try {
      const input = page.locator('.chat-input');
      // Layout height: the wrapper's focus animation transforms what the box measures on screen.
      const height = () => input.evaluate((el) => parseFloat(getComputedStyle(el).height));
      await input.waitFor();
      const oneLine = await height();
      await input.fill('a\nb\nc');
      const three = await height();
      assert.ok(three > oneLine * 2, `${three} vs ${oneLine}`);
      await input.fill('line\n'.repeat(40));
      const capped = await height();
      assert.ok(Math.abs(capped - 200) < 0.5, `capped at ${capped}`);  // sub-pixel layout of the font
      await input.press('Enter');
      await waitReplyEnd(page);
      assert.ok(Math.abs((await height()) - oneLine) < 0.5);
    } finally {
      await page.close();
    }
  });

  it('a view that appears without a model picks the first one and reports it', async () => {
    const page = await suite.browser.newPage();
    try {
      await page.goto(fixtureSite.url);
      await page.locator('.model-dropdown__label', { hasText: '第一模型' }).waitFor();
      assert.deepEqual(await page.evaluate(() => window.__chat.picks), ['m-first']);
      await page.locator('.chat-input').fill('你好');
      await page.locator('.chat-input').press('Enter');
      assert.deepEqual(await page.evaluate(() => window.__chat.sent), [['你好', 'm-first']]);
    } finally {
      await page.close();
    }
  });

  describe('uploads', () => {
    const choose = (page, ...names) => page.locator('input[type=file]').setInputFiles(names.map((n) => join(files, n)));

    // Runs first: no upload route yet, so the site answers with its start page, as the desktop
    // program's own origin does.
    it('without an upload service an image is attached from a page-local URL that still shows when sent', async () => {
      const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
      try {
        await choose(page, 'dot.png');
        await attachments(page).first().waitFor();
        const src = await page.locator('.chat-attachment__preview').getAttribute('src');
        assert.match(src, /^blob:/);
        const chats = service.chats.length;
        await sendChat(page, '看图');
        await waitReplyEnd(page);
        assert.equal(service.chats[chats].request.message, `看图\n![dot.png](${src})`);
        const shown = page.locator('.chat-msg--user img.chat-image-inline');
        await page.waitForFunction(() => document.querySelector('.chat-msg--user img.chat-image-inline')?.complete);
        assert.equal(await shown.evaluate((img) => img.naturalWidth), 1);
        assert.equal(await attachments(page).count(), 0);
      } finally {
        await page.close();
      }
    });

    const cases = [
      {
        name: "the service's attachment is used and its multipart request carries the file",
        answer: () => ({ json: { success: true, data: { url: '/uploaded/dot.png', originalName: '图.png', category: 'image' } } }),
        shown: { preview: '/uploaded/dot.png' },
      },
      { name: 'a refused file is not attached', answer: () => ({ json: { success: false, error: 'no' } }), shown: null },
      {
        name: 'an error page falls back to a page-local URL',
        answer: () => ({ status: 502, body: '<html>bad gateway</html>', type: 'text/html' }),
        shown: { preview: /^blob:/ },
      },
    ];
    let answer = () => ({ status: 500 });
    before(() => service.route('POST', '/api/upload', () => answer()));

    for (const { name, answer: reply, shown } of cases) {
      it(name, async () => {
        answer = reply;
        const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
        try {
          const before = uploads(service).length;
          await choose(page, 'dot.png');
          await until(() => uploads(service).length > before);
          const request = uploads(service)[before];
          assert.match(request.headers['content-type'], /^multipart\/form-data; boundary=/);
          assert.match(request.body, /Content-Disposition: form-data; name="file"; filename="dot.png"/);
          if (!shown) {
            await wait(300);
            assert.equal(await attachments(page).count(), 0);
            return;
          }
          await attachments(page).first().waitFor();
          const src = await page.locator('.chat-attachment__preview').getAttribute('src');
          if (shown.preview instanceof RegExp) assert.match(src, shown.preview);
          else assert.equal(src, shown.preview);
        } finally {
          await page.close();
        }
      });
    }

    it('a 60 MiB file is refused without a request; the file after it still uploads', async () => {
      answer = () => ({ json: { success: true, data: { url: '/uploaded/notes.txt', originalName: 'notes.txt', category: 'document' } } });
      const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
      try {
        const before = uploads(service).length;
        await choose(page, 'big.bin', 'notes.txt');
        await page.locator('.chat-attachment__file', { hasText: 'notes.txt' }).waitFor();
        await wait(200);
        const sent = uploads(service).slice(before);
        assert.equal(sent.length, 1);
        assert.match(sent[0].body, /filename="notes.txt"/);
        assert.equal(await attachments(page).count(), 1);
      } finally {
        await page.close();
      }
    });
  });

  it('renames a conversation with Enter, and Escape keeps the title', async () => {
    const list = [
      { id: 'conv-1', title: 'first', lastMessage: 'a', updatedAt: Date.now(), messageCount: 2 },
      { id: 'conv-2', title: 'second', lastMessage: 'b', updatedAt: Date.now(), messageCount: 2 },
    ];
    const key = `pelkin_conversations_${USER_A.id}`;
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A, { [key]: list }) });
    const rename = async (title) => {
      const item = page.locator('.conv-item', { hasText: title });
      await item.hover();
      await item.locator('[title="重命名"]').click();
      const box = page.locator('.conv-item__edit-input');
      assert.equal(await box.inputValue(), title);
      assert.equal(await box.evaluate((el) => el === document.activeElement), true);
      return box;
    };
    try {
      const box = await rename('second');
      await box.fill('  改名了 ');
      await box.press('Enter');
      await page.locator('.conv-item__title', { hasText: '改名了' }).waitFor();
      assert.equal(await page.locator('.conv-item__edit-input').count(), 0);
      assert.deepEqual((await storedJson(page, key)).map((c) => c.title), ['first', '改名了']);

      const again = await rename('改名了');
      await again.fill('不要');
      await again.press('Escape');
      assert.equal(await page.locator('.conv-item__edit-input').count(), 0);
      assert.deepEqual(await page.locator('.conv-item__title').allTextContents(), ['first', '改名了']);
      assert.deepEqual((await storedJson(page, key)).map((c) => c.title), ['first', '改名了']);
      // Renaming opened nothing.
      assert.equal(await page.locator('.conv-item--active').count(), 0);
    } finally {
      await page.close();
    }
  });
});
