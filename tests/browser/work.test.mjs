// The Work view in Chromium against the mock web service: a scripted run whose socket is cut once
// and reconnects, through every phase to the rendered result.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { solidPng } from '../harness/png.mjs';
import { createWebService } from '../harness/web-service.mjs';

const PNG = solidPng(1, 1, [0, 128, 255]);
const sub = (id, type, description) => ({ id, type, description, model: `sub-${id}`, status: 'pending' });

const openWork = async (suite, options = {}) => {
  const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), ...options });
  await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 20000 });
  await page.locator('.pelkin-nav__item[aria-label="Work"]').click();
  await page.locator('.work-panel').waitFor();
  return page;
};

const runTask = async (page, task = '调研竞品') => {
  await page.getByPlaceholder(/输入一个复杂任务/).fill(task);
  await page.getByRole('button', { name: '运行' }).click();
};

describe('Work view', { timeout: 90000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  it('follows a run over the socket, reconnects once after a cut, and renders the result', async () => {
    service.route('POST', '/api/work/run', () => ({ json: { data: { taskId: 'task 1' }, id: 'other' } }));
    let release;
    const cut = new Promise((resolve) => (release = resolve));
    service.onWork(async (work) => {
      if (service.works.length === 1) {
        work.send({ type: 'status', status: 'analyzing' });
        work.send({ type: 'subtasks', subtasks: [sub('a', 'search', '检索资料'), sub('b', 'code', '写脚本'), sub('c', 'text', '写摘要')] });
        work.send({ type: 'subtask_update', subtaskId: 'a', status: 'done', result: '三条资料' });
        await cut;
        work.socket.terminate();
        return;
      }
      work.send('not json');
      work.send({ type: 'subtask_update', subtaskId: 'b', status: 'failed', error: '超时' });
      work.send({ type: 'subtask_update', subtaskId: 'c', status: 'done' });
      work.send({ type: 'status', status: 'aggregating' });
      work.send({ type: 'done', result: '## 报告\n正文 **重点** 与 [来源](https://example.com/src)\n\n[坏链接](javascript:void0)' });
    });

    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    try {
      await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 20000 });
      await page.locator('.pelkin-nav__item[aria-label="Work"]').click();
      await page.locator('.work-panel').waitFor();
      assert.equal(await page.locator('.work-badge--model').textContent(), '主模型 · qwen3.6-flash');
      assert.equal(await page.locator('.work-conn').textContent(), '未连接');
      await page.getByPlaceholder(/输入一个复杂任务/).fill('  调研竞品  ');
      await page.getByPlaceholder(/可选：附加上下文/).fill('市场 A');
      await page.getByRole('button', { name: '运行' }).click();

      await page.getByText('1/3 子任务完成 · 33%').waitFor();
      assert.equal(await page.locator('.work-conn').textContent(), '已连接');
      assert.equal(await page.locator('.work-step--complete').count(), 1);
      assert.equal(await page.locator('.work-step--active .work-step__label').textContent(), '子模型并行执行');
      assert.equal(await page.getByRole('button', { name: '执行中' }).isDisabled(), true);

      release();
      await page.locator('.work-conn', { hasText: '重连中' }).waitFor();
      await page.getByText('任务完成', { exact: true }).waitFor({ timeout: 8000 });

      const run = service.requests.find((r) => r.path === '/api/work/run');
      assert.deepEqual(run.body, { task: '调研竞品', model: 'qwen3.6-flash', context: '市场 A' });
      assert.deepEqual(service.works.map((w) => w.taskId), ['task 1', 'task 1']);
      assert.equal(await page.locator('.work-step--complete').count(), 3);
      assert.deepEqual(
        await page.locator('.work-card').evaluateAll((cards) => cards.map((c) => c.className.split('--')[1])),
        ['done', 'failed', 'done'],
      );
      assert.equal(await page.locator('.work-card--failed .work-card__error').textContent(), '超时');
      assert.equal(await page.locator('.work-result h2').textContent(), '报告');
      assert.equal(await page.locator('.work-result strong').textContent(), '重点');
      assert.equal(await page.locator('.work-result a').getAttribute('href'), 'https://example.com/src');
      assert.equal(await page.locator('.work-result a').count(), 1);
      assert.match(await page.locator('.work-result__body').textContent(), /坏链接$/);
      assert.equal(await page.locator('.work-conn').textContent(), '已断开');

      // The link leaves through window.open, without opener.
      await page.evaluate(() => {
        window.__opened = [];
        window.open = (...args) => (window.__opened.push(args), null);
      });
      await page.locator('.work-result a').click();
      assert.deepEqual(await page.evaluate(() => window.__opened), [['https://example.com/src', '_blank', 'noopener,noreferrer']]);

      await page.getByRole('button', { name: '清空' }).click();
      assert.equal(await page.locator('.work-progress').count(), 0);
      assert.equal(await page.locator('.work-conn').textContent(), '未连接');
    } finally {
      await page.close();
    }
  });

  it('frames with fields of another type show their defaults, and the view goes on', async () => {
    service.route('POST', '/api/work/run', () => ({ json: { taskId: 'odd' } }));
    service.onWork(async (work) => {
      work.send({
        type: 'subtasks',
        subtasks: [
          { ...sub('a', 'constructor', '类型未知'), status: 'running' },
          { ...sub('b', 'text', 'x'), description: { zh: '对象描述' } },
          { ...sub('c', 'code', '结果是对象'), status: 'done', result: { rows: [1] }, imageUrl: { src: 'x' } },
          { ...sub('d', 'search', '没有文本 id'), id: 4 },
        ],
      });
      work.send({ type: 'subtask_update', subtaskId: 'b', status: 'done', result: ['a', 'list'] });
      work.send({ type: 'constructor' });
      work.send({ type: 'toString', status: 'done' });
      work.send({ type: 'done', result: { text: '对象结果' } });
    });
    const page = await openWork(suite);
    try {
      await runTask(page);
      await page.getByText('任务完成', { exact: true }).waitFor();
      const cards = page.locator('.work-card');
      assert.deepEqual(await cards.evaluateAll((els) => els.map((e) => e.dataset.subtaskId)), ['a', 'b', 'c']);
      // A kind outside the six: the code icon and no label.
      assert.equal(await cards.nth(0).locator('.work-card__type').count(), 0);
      assert.equal(await cards.nth(0).locator('.work-card__icon svg').count(), 1);
      assert.equal(await cards.nth(1).locator('.work-card__desc').textContent(), '');
      assert.equal(await page.locator('.work-card__result, .work-card__image').count(), 0);
      assert.equal(await page.locator('.work-result__body').textContent(), '任务已完成，但没有返回结果内容。');
      await page.getByRole('button', { name: '清空' }).click();
      assert.equal(await page.locator('.work-card').count(), 0);
    } finally {
      await page.close();
    }
  });

  it("a sub-task's images of the service and inline ones load at once; one from elsewhere waits for a click on its link", async () => {
    service.route('GET', '/files/own.png', () => ({ body: PNG, type: 'image/png' }));
    service.route('POST', '/api/work/run', () => ({ json: { taskId: 'pictures' } }));
    const drawn = (id, imageUrl) => ({ ...sub(id, 'image', id), status: 'done', imageUrl });
    service.onWork((work) => {
      work.send({
        type: 'subtasks',
        subtasks: [
          drawn('own', 'https://api.pelkin.invalid/files/own.png'),
          drawn('dot', `data:image/png;base64,${PNG.toString('base64')}`),
          drawn('far', 'https://elsewhere.test/track.png?secret=1'),
        ],
      });
      work.send({ type: 'done', result: 'r' });
    });
    const far = [];
    const page = await openWork(suite, {
      prepare: (p) => p.route('https://elsewhere.test/**', (route) => (far.push(route.request().url()), route.fulfill({ body: PNG, contentType: 'image/png' }))),
    });
    const loaded = () => page.locator('img.work-card__image').evaluateAll((imgs) => imgs.map((i) => [i.alt, i.complete && i.naturalWidth]));
    const allComplete = (count) =>
      page.waitForFunction((n) => {
        const imgs = [...document.querySelectorAll('img.work-card__image')];
        return imgs.length === n && imgs.every((i) => i.complete);
      }, count);
    try {
      await runTask(page);
      await page.getByText('任务完成', { exact: true }).waitFor();
      await allComplete(2);
      assert.deepEqual(await loaded(), [['own', 1], ['dot', 1]]);
      const link = page.locator('.work-card a.work-card__image-link');
      assert.equal(await link.textContent(), 'far · 点击从 elsewhere.test 加载');
      await page.waitForTimeout(300);
      assert.deepEqual(far, []);
      await link.click();
      await allComplete(3);
      assert.deepEqual(await loaded(), [['own', 1], ['dot', 1], ['far', 1]]);
      assert.deepEqual(far, ['https://elsewhere.test/track.png?secret=1']);
      assert.equal(page.url().startsWith(suite.site.url), true);
    } finally {
      await page.close();
    }
  });

  it('a socket that opens and closes at once ends the run with the retries text', async () => {
    service.route('POST', '/api/work/run', () => ({ json: { taskId: 'flaky' } }));
    const opened = service.works.length;
    service.onWork((work) => work.close());
    const page = await openWork(suite, { clock: true });
    try {
      await runTask(page);
      // Each wait before a reconnect is run through on the page's clock as soon as it begins.
      const failedText = page.getByText('实时连接断开，已达到最大重试次数。');
      for (let wait = 0; wait < 8 && !(await failedText.count()); wait++) {
        await page.locator('.work-conn', { hasText: /重连中|已断开/ }).waitFor();
        await page.clock.fastForward(16000);
      }
      await failedText.waitFor();
      // The first socket and five reconnects.
      assert.equal(service.works.length - opened, 6);
      assert.equal(await page.locator('.work-conn').textContent(), '已断开');
      assert.equal(await page.getByRole('button', { name: '运行' }).isDisabled(), false);
    } finally {
      await page.close();
    }
  });
});
