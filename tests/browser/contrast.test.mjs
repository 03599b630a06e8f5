// Every view readable in both colour schemes: each visible text of each view, its menus and its
// modals, against what is painted behind it, in the light and the dark scheme (Chromium's
// emulated prefers-color-scheme, under reduced motion). Disabled controls are left out. Also
// checks that a conversation scrolled to its end keeps the page below the title bar.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { launchBrowser } from '../harness/chromium.mjs';
import { measureTexts } from '../harness/contrast.mjs';
import { CLOUD_PROVIDER, SSH_HOST, SYSTEM_INFO } from '../harness/records.mjs';
import { createWebService } from '../harness/web-service.mjs';

const SHOTS = process.env.PELKIN_SCREENSHOTS; // a folder to keep each view's capture in, when set
const LEAST_RATIO = 3;

const CONVERSATION = { id: 'conv-1', title: '部署脚本', lastMessage: '写一个部署脚本', updatedAt: Date.now(), messageCount: 3 };
const MESSAGES = [
  { id: 'm1', role: 'user', content: '写一个部署脚本', timestamp: 1 },
  { id: 'm2', role: 'assistant', content: '可以，先运行 `npm ci`：\n```bash\nnpm ci && npm run build\n```\n完成。', timestamp: 2 },
  { id: 'm3', role: 'system', content: '已切换模型', timestamp: 3 },
  { id: 'm4', role: 'assistant', content: '示意图：![架构图](https://elsewhere.test/plan.png)', timestamp: 4 },
];
const STORAGE = signedIn(USER_A, {
  [`pelkin_conversations_${USER_A.id}`]: [CONVERSATION],
  [`pelkin_messages_${CONVERSATION.id}`]: MESSAGES,
});
const MODELS = [
  { id: 'm-think', name: 'Thinker', description: '深度推理', vision: false, reasoning: true, brand: 'A' },
  { id: 'm-see', name: 'Seer', description: '看图说话', vision: true, reasoning: false, brand: 'B' },
];

// Not yet given its key: the view offers to set it up.
const PROVIDER = { ...CLOUD_PROVIDER, configured: false };
const ANSWERS = {
  ssh_list_hosts: [SSH_HOST, { ...SSH_HOST, id: 'ssh-2', name: 'db', host: '10.0.0.6', color: '#bf5af2' }],
  ssh_all_status: [],
  ssh_connect: null,
  ssh_system_info: SYSTEM_INFO,
  ssh_execute: { stdout: 'ok\n', stderr: '', exit_code: 0 },
  dh_health_check: true,
  dh_system_info: { gpu_available: false, gpu_name: '', vram_total: '', vram_free: '', cuda_version: '', ffmpeg_available: false, python_version: '3.11.2' },
  dh_list_models: [{ id: 'musetalk', name: 'MuseTalk', installed: false, size: '2GB', description: '实时口型' }],
  dh_list_cloud_providers: { providers: [PROVIDER] },
  dh_list_script_styles: { styles: [{ id: 'natural', name: '自然' }] },
  dh_estimate_cost: { cost: 1.5, currency: 'CNY', detail: '5 秒' },
};

// A Work run: every state of a sub-task, then the result in the page's markdown.
const subTask = (id, type, description) => ({ id, type, description, model: `sub-${id}`, status: 'pending' });
const WORK_FRAMES = [
  { type: 'status', status: 'executing' },
  {
    type: 'subtasks',
    subtasks: [subTask('a', 'search', '检索资料'), subTask('b', 'code', '写脚本'), subTask('c', 'image', '配图'), subTask('d', 'text', '写摘要')],
  },
  { type: 'subtask_update', subtaskId: 'a', status: 'done', result: '三条资料' },
  { type: 'subtask_update', subtaskId: 'b', status: 'failed', error: '超时' },
  { type: 'subtask_update', subtaskId: 'c', status: 'running' },
  { type: 'done', result: '## 报告\n正文 **重点**、`代码` 与 [来源](https://example.com/src)\n\n> 引用\n\n```js\nrun()\n```' },
];

async function runWork(page, shown) {
  await nav(page, 'Work');
  await page.getByPlaceholder(/输入一个复杂任务/).fill('调研竞品');
  await page.getByRole('button', { name: '运行' }).click();
  await shown.waitFor();
}

const RELEASE = JSON.stringify({ available: true, version: '0.5.0', current_version: '0.4.0', date: null, body: '修复若干问题' });

const nav = (page, label) => page.locator(`.pelkin-nav__item[aria-label="${label}"]`).click();

async function sshCards(page) {
  await nav(page, 'SSH');
  const card = page.locator('.ssh-card[data-host-id="ssh-1"]');
  await card.getByRole('button', { name: '连接' }).click();
  await card.locator('.ssh-sys-row__value', { hasText: 'box' }).waitFor();
  return card;
}

// One row per state: how it is reached from the main window (or the login window).
const STATES = [
  {
    // The splash's texts show from 2.2 s to 3.4 s: the clock is held in between (on a browser of
    // its own, as a held clock holds every page of its browser).
    name: 'splash in the login window',
    label: 'login',
    clock: true,
    open: async (page) => {
      await page.locator('.splash-screen').waitFor();
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 2600);
      await page.locator('.splash-version--visible').waitFor();
    },
  },
  {
    name: 'login window with a refused sign-in',
    label: 'login',
    open: async (page) => {
      await page.getByLabel('邮箱').fill('a@example.test', { timeout: 15000 });
      await page.getByLabel('密码').fill('wrong');
      await page.locator('.login-submit').click();
      await page.locator('.login-error').waitFor();
    },
  },
  {
    name: 'update banner',
    answers: { check_for_updates: RELEASE },
    open: (page) => page.locator('.update-banner').waitFor({ timeout: 10000 }),
  },
  {
    name: 'update failure',
    answers: { check_for_updates: RELEASE, install_update: { error: '下载失败' } },
    open: async (page) => {
      await page.getByText('立即更新').click({ timeout: 10000 });
      await page.locator('.update-toast--error').waitFor();
    },
  },
  {
    name: 'chat: welcome and conversation list',
    open: (page) => page.locator('.chat-welcome__suggestion').first().waitFor(),
  },
  {
    name: 'chat: conversation',
    open: async (page) => {
      await page.locator('.conv-item', { hasText: CONVERSATION.title }).click();
      await page.locator('.chat-code-block').waitFor();
    },
  },
  {
    name: 'chat: a reply that could not be stored',
    open: async (page) => {
      await page.locator('.chat-input').waitFor();
      // A full storage refuses every write from here on.
      await page.evaluate(() => {
        Storage.prototype.setItem = () => {
          throw new DOMException('full', 'QuotaExceededError');
        };
      });
      await page.locator('.chat-input').fill('你好');
      await page.keyboard.press('Enter');
      await page.locator('.chat-save-error').waitFor({ timeout: 60000 });
    },
  },
  {
    name: 'a view that failed to load',
    prepare: (p) => p.route(/\/assets\/WorkPanel-[\w-]+\.js$/, (route) => route.abort()),
    open: async (page) => {
      await nav(page, 'Work');
      await page.locator('.pelkin-view-wrapper .ui-boundary').waitFor();
    },
  },
  {
    name: 'chat: model menu',
    open: async (page) => {
      await page.locator('.model-dropdown__trigger').click();
      await page.locator('.model-dropdown__item', { hasText: 'Seer' }).waitFor();
    },
  },
  {
    name: 'chat: slash menu',
    open: async (page) => {
      await page.locator('.chat-input').fill('/');
      await page.locator('.slash-menu__item').first().waitFor();
    },
  },
  { name: 'Work', open: async (page) => (await nav(page, 'Work'), page.locator('.work-panel').waitFor()) },
  {
    name: 'Work: a run under way',
    work: WORK_FRAMES.slice(0, -1),
    open: (page) => runWork(page, page.locator('.work-card--running')),
  },
  {
    name: 'Work: the result',
    work: WORK_FRAMES,
    open: (page) => runWork(page, page.locator('.work-result')),
  },
  ...['文生图', '图生图', '风格迁移'].map((tab) => ({
    name: `image generation: ${tab}`,
    open: async (page) => {
      await nav(page, '图片生成');
      await page.getByRole('tab', { name: tab }).click();
      await page.locator('.imggen-model__name').first().waitFor();
    },
  })),
  {
    name: 'image generation: a failed request',
    open: async (page) => {
      await nav(page, '图片生成');
      await page.locator('.imggen-textarea').first().fill('日落');
      await page.getByRole('button', { name: '生成图片' }).click();
      await page.locator('.imggen-error').waitFor();
    },
  },
  { name: 'free canvas', open: async (page) => (await nav(page, '自由画布'), page.locator('.canvas-root').waitFor()) },
  {
    name: 'free canvas: a text layer, its menu and a failed request',
    open: async (page) => {
      await nav(page, '自由画布');
      await page.locator('.canvas-prompt').fill('日落');
      await page.getByRole('button', { name: '生成到画布' }).click();
      await page.locator('.canvas-error').waitFor();
      await page.getByRole('button', { name: '文字' }).click();
      await page.locator('.canvas-layer__input').fill('标题');
      await page.keyboard.press('Enter');
      await page.locator('.canvas-layer--text').click({ button: 'right' });
      await page.locator('.canvas-context-menu').waitFor();
    },
  },
  {
    name: 'code editor: welcome and terminal',
    open: async (page) => {
      await nav(page, '代码');
      await page.locator('.code-terminal .xterm-rows > div', { hasText: 'help' }).first().waitFor({ timeout: 20000 });
    },
  },
  {
    name: 'code editor: a file open',
    open: async (page) => {
      await nav(page, '代码');
      await page.locator('.file-tree__row[data-path="src/index.ts"]').click();
      await page.locator('.code-editor__area .monaco-editor .view-lines').waitFor({ timeout: 60000 });
    },
  },
  {
    name: 'SSH: empty',
    answers: { ssh_list_hosts: [] },
    open: async (page) => (await nav(page, 'SSH'), page.locator('.ssh-empty').waitFor()),
  },
  { name: 'SSH: host cards', open: sshCards },
  {
    name: 'SSH: host form',
    open: async (page) => {
      await nav(page, 'SSH');
      await page.getByRole('button', { name: '添加设备' }).click();
      await page.locator('.ssh-modal').waitFor();
    },
  },
  {
    name: 'SSH: host form with a missing field and a failed save',
    answers: { ssh_save_host: { error: '保存主机失败: 磁盘已满' } },
    open: async (page) => {
      await nav(page, 'SSH');
      await page.getByRole('button', { name: '添加设备' }).click();
      await page.locator('[placeholder="我的服务器"]').fill('lab');
      await page.locator('input[name="host"]').fill('10.0.0.7');
      await page.locator('[placeholder="root"]').fill('admin');
      await page.getByRole('button', { name: '保存' }).click();
      await page.locator('.ssh-form-error').waitFor();
      await page.locator('[placeholder="root"]').fill('');
      await page.locator('.ssh-form-hint').waitFor();
    },
  },
  // A long output: its oldest lines left out, and a line past the width kept cut.
  ...[
    ['its end with a line cut', async () => {}],
    ['its start with the lines left out', (page) => page.locator('.ssh-terminal__body').evaluate((body) => (body.scrollTop = 0))],
  ].map(([where, scroll]) => ({
    name: `SSH: terminal output, ${where}`,
    answers: { ssh_exec: `${'y\n'.repeat(5200)}${'x'.repeat(12_000)}\nend` },
    open: async (page) => {
      const card = await sshCards(page);
      await card.getByRole('button', { name: '终端' }).click();
      const input = page.getByPlaceholder('输入命令...');
      await input.fill('yes');
      await input.press('Enter');
      await page.locator('.ssh-terminal__line', { hasText: 'end' }).waitFor();
      await scroll(page);
      await page.waitForTimeout(300);
    },
  })),
  {
    name: 'SSH: terminal',
    open: async (page) => {
      const card = await sshCards(page);
      await card.getByRole('button', { name: '终端' }).click();
      await page.locator('.ssh-terminal__line').first().waitFor();
    },
  },
  {
    name: 'studio: cloud mode',
    open: async (page) => {
      await nav(page, '数字人');
      await page.locator('.dh-status__value', { hasText: '通义万相' }).waitFor();
    },
  },
  {
    name: 'studio: local mode',
    open: async (page) => {
      await nav(page, '数字人');
      await page.getByRole('button', { name: '本地推理' }).click();
      await page.locator('.dh-engine', { hasText: '运行中' }).waitFor();
      await page.locator('[data-model="musetalk"]').waitFor();
    },
  },
  {
    name: 'studio: settings',
    open: async (page) => {
      await nav(page, '数字人');
      await page.getByTitle('引擎设置').click();
      await page.locator('.dh-settings').waitFor();
    },
  },
];

const line = ({ element, text, ratio, colour, ground }) => `  ${ratio.toFixed(2)}:1  ${element}  "${text}"  ${colour} on ${ground}`;

describe('contrast of every view in both colour schemes', { timeout: 600000 }, () => {
  const service = createWebService();
  service.route('GET', '/api/models', () => ({ json: { success: true, data: MODELS } }));
  service.route('GET', '/api/image/models', () => ({ json: { models: [{ id: 'm1', name: 'Model One' }] } }));
  // Generation answers no image, which each image view shows as its failure.
  service.route('POST', '/api/image/generate', () => ({ json: { data: [] } }));
  service.route('POST', '/api/auth/login', () => ({ status: 401, json: { success: false, error: '邮箱或密码错误' } }));
  service.route('POST', '/api/work/run', () => ({ json: { data: { taskId: 'task-1' } } }));
  let workFrames = [];
  service.onWork((work) => workFrames.forEach((frame) => work.send(frame)));
  const suite = useSiteAndBrowser({ service });

  // A conversation scrolls its last message into view, which scrolls every box around it that can
  // be: the frame must leave none of the window's own to scroll, or it slides under the title bar.
  it('a conversation scrolled to its end leaves the chat header below the title bar', async () => {
    const page = await openApp(suite.browser, suite.site, { storage: STORAGE, shell: { label: 'main', answers: ANSWERS } });
    try {
      await STATES.find((s) => s.name === 'chat: conversation').open(page);
      await page.waitForTimeout(500);
      const place = await page.evaluate(() => ({
        titlebar: document.querySelector('.desktop-titlebar').getBoundingClientRect().bottom,
        header: document.querySelector('.chat-main__header').getBoundingClientRect().top,
      }));
      assert.equal(place.header, place.titlebar);
    } finally {
      await page.close();
    }
  });

  for (const state of STATES) {
    it(state.name, async () => {
      const browser = state.clock ? await launchBrowser() : suite.browser;
      workFrames = state.work ?? [];
      let page;
      try {
        page = await openApp(browser, suite.site, {
          storage: state.label === 'login' ? {} : STORAGE,
          shell: { label: state.label ?? 'main', answers: { ...ANSWERS, ...state.answers } },
          clock: state.clock,
          // The windows' own sizes.
          prepare: async (p) => {
            await p.setViewportSize(state.label === 'login' ? { width: 420, height: 600 } : { width: 1280, height: 800 });
            await p.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
            await state.prepare?.(p);
          },
        });
        await state.open(page);
        const faults = [];
        for (const scheme of ['light', 'dark']) {
          await page.emulateMedia({ colorScheme: scheme, reducedMotion: 'reduce' });
          const { shot, texts } = await measureTexts(page);
          assert.ok(texts.length > 0, `${scheme}: no text found`);
          const low = texts.filter((t) => t.ratio < LEAST_RATIO);
          if (low.length) faults.push(`${scheme} (${low.length} of ${texts.length} texts):`, ...low.map(line));
          if (SHOTS) {
            await mkdir(SHOTS, { recursive: true });
            await writeFile(join(SHOTS, `contrast-${state.name.replace(/[^\p{L}\p{N}]+/gu, '-')}-${scheme}.png`), shot);
          }
        }
        assert.equal(faults.length, 0, `texts below ${LEAST_RATIO}:1 against their ground:\n${faults.join('\n')}`);
      } finally {
        await page?.close();
        if (browser !== suite.browser) await browser.close();
      }
    });
  }
});
