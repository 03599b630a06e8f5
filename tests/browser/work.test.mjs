// The Work view in Chromium against the mock web service: a scripted run whose socket is cut once
// and reconnects, through every phase to the rendered result.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { createWebService } from '../harness/web-service.mjs';

const sub = (id, type, description) => ({ id, type, description, model: `sub-${id}`, status: 'pending' });

describe('Work view', { timeout: 60000 }, () => {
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
});
