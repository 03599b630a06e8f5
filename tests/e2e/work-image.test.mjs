// The real program under Xvfb: page downloads land in the user's download folder under unique
// names with a notification, and the Work and image views meet the unreachable default service.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, makeHomeWithDownloads, waitFor } from '../harness/desktop.mjs';
import { startNotificationServer } from '../harness/desktop_services.mjs';

const USER = { id: 'u1', email: 'tester@example.test', name: 'tester', username: 'tester', avatar: null, role: 'user', plan: 'pro' };
const SHOTS = process.env.PELKIN_SCREENSHOTS;  // a folder to keep the views' screenshots in, when set

// Clicks an <a download> of a blob (or a data address) in the page, as the views' downloads do.
const PAGE_DOWNLOAD = `
  const [name, text, asData] = arguments;
  const link = document.createElement('a');
  link.href = asData ? 'data:text/plain;base64,' + btoa(text) : URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
`;

describe('page downloads and the Work and image views in the desktop program', { timeout: 180000 }, () => {
  let app;
  let notifier;
  let folder;
  const script = (js, ...args) => app.driver.executeScript(js, ...args);

  before(async () => {
    notifier = await startNotificationServer();
    let home;
    ({ home, folder } = makeHomeWithDownloads('下载'));
    fs.writeFileSync(path.join(folder, 'report.txt'), 'kept');
    app = await launchPelkin({ home });
    await app.useWindow('login');
    await waitFor('the login page', () => script(`return !!document.querySelector('.pelkin-login-window')`));
  });
  after(async () => {
    await app?.stop();
    await notifier?.stop();
  });

  it('saves page downloads into the XDG download folder under unique names, and says so', async () => {
    const saved = (name) => path.join(folder, name);
    const cases = [
      { name: 'report.txt', text: 'first', file: 'report (1).txt' },
      { name: 'report.txt', text: 'second', file: 'report (2).txt', asData: true },
      { name: 'canvas.png', text: 'png bytes', file: 'canvas.png', asData: true },
    ];
    for (const { name, text, file, asData = false } of cases) {
      await script(PAGE_DOWNLOAD, name, text, asData);
      await waitFor(`${file} written`, () => fs.existsSync(saved(file)) && fs.readFileSync(saved(file), 'utf8') === text);
      await notifier.waitFor(`the notification for ${file}`, (r) => r.summary === '下载完成' && r.body === file);
    }
    assert.equal(fs.readFileSync(saved('report.txt'), 'utf8'), 'kept');
    assert.deepEqual(fs.readdirSync(folder).sort(), ['canvas.png', 'report (1).txt', 'report (2).txt', 'report.txt']);
  });

  it('saves names longer than a file name may be, cut at a character, and no direction controls', async () => {
    // 304 bytes: the stem is cut to whole characters so that the name, and then its number, fit in 255.
    const long = '报告'.repeat(50) + '.txt';
    const cut = (bytes) => '报告'.repeat(50).slice(0, Math.floor(bytes / 3));
    const cases = [
      { name: long, text: 'long one', file: `${cut(251)}.txt` },
      { name: long, text: 'long two', file: `${cut(247)} (1).txt` },
      // Shown as "photoexe.jpg", but it is an .exe. WebKit already puts "_" in place of the override
      // in a download attribute; the program's own filter removes any that reach it.
      { name: 'photo\u202Egpj.exe', text: 'bidi', file: 'photo_gpj.exe' },
    ];
    for (const { name, text, file } of cases) {
      await script(PAGE_DOWNLOAD, name, text, false);
      await notifier.waitFor(`the notification for ${file}`, (r) => r.summary === '下载完成' && r.body === file);
      assert.equal(fs.readFileSync(path.join(folder, file), 'utf8'), text);
    }
  });

  it('a Work run against the unreachable default service ends in the failure box', async () => {
    await app.handOver(USER);
    await waitFor('the Work view', () => script(`
      document.querySelector('.pelkin-nav__item[aria-label="Work"]')?.click();
      return !!document.querySelector('.work-panel');
    `));
    await script(`
      const field = document.querySelector('.work-input__task');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, '整理一份周报');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    `);
    await waitFor('the run button', () => script(`
      const b = document.querySelector('.work-input__run');
      const ready = !!b && !b.disabled;
      if (ready) b.click();
      return ready;
    `));
    const shown = await waitFor('the failure box', () => script(`
      const box = document.querySelector('.work-error');
      return box && { title: box.querySelector('.work-error__title').textContent, text: box.querySelector('.work-error__text').textContent,
                      conn: document.querySelector('.work-conn').textContent, task: document.querySelector('.work-input__task').value };
    `), { timeoutMs: 40000, intervalMs: 250 });
    assert.equal(shown.title, '任务执行失败');
    assert.notEqual(shown.text, '');
    assert.doesNotMatch(shown.text, /JSON|Unexpected token/);
    assert.equal(shown.conn, '已断开');
    assert.equal(shown.task, '整理一份周报');
    if (SHOTS) fs.writeFileSync(path.join(SHOTS, 'work.png'), app.captureWindow('work', 'Pelkin'));

    await script(`document.querySelector('.pelkin-nav__item[aria-label="图片生成"]').click()`);
    const model = await waitFor('the fallback models', () => script(`return document.querySelector('.imggen-model__name')?.textContent`), { timeoutMs: 40000 });
    assert.equal(model, 'Pelkin Flux');
    if (SHOTS) await new Promise((r) => setTimeout(r, 1000));  // let the view paint before the shot
    if (SHOTS) fs.writeFileSync(path.join(SHOTS, 'image.png'), app.captureWindow('image', 'Pelkin'));
  });
});
