// Every view's service request against a stand-in that accepts it and never answers: past the
// request's time limit the view shows its own failure text and is usable again. The page's clock
// is Playwright's (page.clock), so the limits are crossed by moving it, not by waiting them out.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openApp, pauseClockAhead, sendChat, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { SERVICE_BASE } from '../harness/service-host.mjs';
import { createWebService, neverAnswer } from '../harness/web-service.mjs';

// The page's limits (web/src/lib/time-limits.ts).
const REQUEST_MS = 30000;
const GENERATION_MS = 180000;
const IMAGE_LOAD_MS = 60000;
const CHAT_FALLBACK = 'AI 服务暂时不可用。\n\n你的消息："hi"\n\n请确保后端服务已启动。';

const splashGone = (page) => page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 20000 });
const openView = async (page, label) => {
  await splashGone(page);
  await page.locator(`.pelkin-nav__item[aria-label="${label}"]`).click();
};
// Opens an image view (the image view or the canvas) and asks it for an image from a prompt.
const generateIn = (label, button) => async (page) => {
  await openView(page, label);
  await page.getByPlaceholder(/描述你想要生成的画面/).fill('山间小屋');
  await page.getByRole('button', { name: button }).click();
};
const canvasBusy = (page) => page.getByRole('button', { name: '生成中…' });
const canvasUsable = async (page) => assert.equal(await page.getByRole('button', { name: '生成到画布' }).isEnabled(), true);

describe('service time limits', { timeout: 240000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  const cases = [
    {
      name: 'the chat\'s plain reply request ends in the fixed reply and frees the composer',
      storage: signedIn(USER_A),
      hang: ['POST', '/api/chat'],
      // The streamed attempt fails at once, so only the plain request waits.
      before: () => service.onChat((c) => c.close()),
      start: (page) => sendChat(page, 'hi'),
      limit: GENERATION_MS,
      busy: (page) => page.locator('.chat-input[disabled]'),
      failed: async (page) => {
        await page.locator('.chat-input:not([disabled])').waitFor();
        const reply = page.locator('.chat-msg--assistant .chat-msg__content .chat-text').last();
        assert.equal(await reply.textContent(), CHAT_FALLBACK);
        assert.equal(await page.getByText('AI 思考中').count(), 0);
      },
    },
    {
      name: 'sign-in shows the connection text and can be sent again',
      storage: {},
      hang: ['POST', '/api/auth/login'],
      start: async (page) => {
        await splashGone(page);
        await page.getByLabel('邮箱').fill('a@example.test');
        await page.getByLabel('密码').fill('pw');
        await page.locator('.login-submit').click();
      },
      limit: REQUEST_MS,
      busy: (page) => page.locator('.login-submit[disabled]'),
      failed: async (page) => {
        await page.locator('.login-error').getByText('无法连接服务器，请检查网络后重试').waitFor();
        await page.locator('.login-submit:not([disabled])').waitFor();
      },
    },
    {
      name: 'a Work run fails with the time-out text and can run again',
      storage: signedIn(USER_A),
      hang: ['POST', '/api/work/run'],
      start: async (page) => {
        await openView(page, 'Work');
        await page.getByPlaceholder(/输入一个复杂任务/).fill('调研竞品');
        await page.getByRole('button', { name: '运行' }).click();
      },
      limit: REQUEST_MS,
      busy: (page) => page.getByRole('button', { name: '执行中' }),
      failed: async (page) => {
        await page.locator('.work-error').getByText('任务执行失败').waitFor();
        await page.locator('.work-error').getByText(`请求超时（${REQUEST_MS}ms）`).waitFor();
        assert.equal(await page.getByRole('button', { name: '运行' }).isEnabled(), true);
      },
    },
    {
      name: 'image generation fails with the time-out text and can generate again',
      storage: signedIn(USER_A),
      hang: ['POST', '/api/image/generate'],
      start: generateIn('图片生成', '生成图片'),
      limit: GENERATION_MS,
      busy: (page) => page.locator('.imggen-skeleton').first(),
      failed: async (page) => {
        await page.locator('.imggen-error').getByText('生成失败').waitFor();
        await page.locator('.imggen-error').getByText(`请求超时（${GENERATION_MS}ms）`).waitFor();
        assert.equal(await page.getByRole('button', { name: '生成图片' }).isEnabled(), true);
      },
    },
    {
      name: 'a canvas generation fails with the time-out text and can generate again',
      storage: signedIn(USER_A),
      hang: ['POST', '/api/image/generate'],
      start: generateIn('自由画布', '生成到画布'),
      limit: GENERATION_MS,
      busy: canvasBusy,
      failed: async (page) => {
        await page.locator('.canvas-error').getByText(`请求超时（${GENERATION_MS}ms）`).waitFor();
        await canvasUsable(page);
      },
    },
    {
      name: 'a generated image that never loads fails the canvas with the image text',
      storage: signedIn(USER_A),
      hang: ['GET', '/img/never.png'],
      before: () => service.route('POST', '/api/image/generate', () => ({ json: { images: [`${SERVICE_BASE}/img/never.png`] } })),
      start: generateIn('自由画布', '生成到画布'),
      limit: IMAGE_LOAD_MS,
      busy: canvasBusy,
      failed: async (page) => {
        await page.locator('.canvas-error').getByText('图片加载失败').waitFor();
        assert.equal(await page.locator('.canvas-layer').count(), 0);
        await canvasUsable(page);
      },
    },
  ];

  for (const { name, storage, hang, before, start, limit, busy, failed } of cases) {
    it(name, async () => {
      before?.();
      const [method, path] = hang;
      service.route(method, path, neverAnswer);
      const from = service.requests.length;
      const page = await openApp(suite.browser, suite.site, { storage, clock: true });
      try {
        await start(page);
        // The request has reached the service, which holds it.
        for (let i = 0; i < 500 && !service.requests.slice(from).some((r) => r.path === path); i++) await page.waitForTimeout(20);
        await busy(page).waitFor();
        // Short of the limit the view still waits; past it, it has given up. The chat's limit starts
        // once its streamed attempt has failed, which the stand-in makes happen at once.
        await pauseClockAhead(page);
        await page.clock.fastForward(limit - 2000);
        await page.waitForTimeout(300);
        assert.equal(await busy(page).count(), 1, 'still waiting short of the limit');
        await page.clock.fastForward(4000);
        await page.clock.resume();
        await failed(page);
      } finally {
        // The service-host route still waits on the held request; its end is no concern of the test.
        await page.unrouteAll({ behavior: 'ignoreErrors' });
        await page.close();
      }
    });
  }
});
