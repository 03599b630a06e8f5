// The chat in Chromium against records it cannot take as they are: a model list with fields of
// another type, stored conversations and messages that no longer decode, and a local storage too
// full for a reply.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { assistantText, openApp, sendChat, signedIn, storedJson, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { createWebService, done } from '../harness/web-service.mjs';

const LIST_KEY = `pelkin_conversations_${USER_A.id}`;
const conv = (id, title, messageCount = 2) => ({ id, title, lastMessage: title, updatedAt: Date.now(), messageCount });
const message = (id, role, content) => ({ id, role, content, timestamp: 1 });

describe('chat records', { timeout: 120000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  it('a model list with an object brand and description: the chat and its menu open, and the window keeps working', async () => {
    service.route('GET', '/api/models', () => ({
      json: {
        success: true,
        data: [
          { id: 'qwen3.6-flash', name: 'Qwen Flash', description: { text: 'x' }, vision: 'yes', reasoning: true, brand: { name: 'Qwen' } },
          { id: 'm-2', name: '第二', description: '好', vision: true, reasoning: false, brand: 'B' },
          { id: 7, name: 'no text id' },
        ],
      },
    }));
    service.onChat((c) => c.send(done('仍然可用')));
    const errors = [];
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    page.on('pageerror', (error) => errors.push(error.message));
    try {
      await page.locator('.model-dropdown__label', { hasText: 'Qwen Flash' }).waitFor();
      assert.equal(await page.locator('.model-dropdown__brand').count(), 0);
      await page.locator('.model-dropdown__trigger').click();
      assert.deepEqual(await page.locator('.model-dropdown__item-name').allTextContents(), ['Qwen Flash', '第二']);
      assert.deepEqual(await page.locator('.model-dropdown__item-desc').allTextContents(), ['', '好']);
      assert.deepEqual(await page.locator('.model-dropdown__badge').allTextContents(), ['推理', '视觉']);
      await page.locator('.model-dropdown__item', { hasText: '第二' }).click();
      await sendChat(page, 'hi');
      await page.getByText('仍然可用').waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  it('stored conversations and messages that no longer decode are dropped, the rest shown', async () => {
    const list = [conv('conv-1', '第一'), { id: 5, title: 'no text id' }, 'junk', { id: 'conv-2', title: { x: 1 }, updatedAt: 'soon', messageCount: 2 }];
    const messages = [message('m1', 'user', '问题'), { id: 'm2', role: 'robot', content: '?' }, { id: 'm3', role: 'assistant' }, message('m4', 'assistant', '回答')];
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A, { [LIST_KEY]: list, 'pelkin_messages_conv-1': messages, 'pelkin_messages_conv-2': '{broken' }),
    });
    try {
      await page.locator('.conv-item').first().waitFor();
      assert.deepEqual(await page.locator('.conv-item__title').allTextContents(), ['第一', '新对话']);
      await page.locator('.conv-item', { hasText: '第一' }).click();
      await page.getByText('回答').waitFor();
      assert.deepEqual(await page.locator('.chat-msg .chat-text').allTextContents(), ['问题', '回答']);
      await page.locator('.conv-item', { hasText: '新对话' }).click();
      await page.locator('.chat-welcome').waitFor();
    } finally {
      await page.close();
    }
  });

  describe('a full local storage', () => {
    const BIG = '长'.repeat(100 * 1024) + '。';
    // Fills the origin's real storage until it refuses, then frees a little: room for small
    // writes, none for the 200 KB reply.
    const fill = (page) =>
      page.evaluate(() => {
        let n = 0;
        for (const size of [1 << 20, 1 << 16, 1 << 12]) {
          const value = 'x'.repeat(size);
          try {
            for (;;) localStorage.setItem(`filler-${n++}`, value);
          } catch {
            // Full at this size; go on with smaller ones.
          }
        }
        for (let i = 0; i < 4; i++) localStorage.removeItem(`filler-${--n - 1}`);
      });
    const shell = { label: 'main', answers: { is_main_window_active: true, send_native_notification: null } };

    it('a reply too large to store tells the user, the list claims nothing, what was stored stays, and a reload matches', async () => {
      service.onChat((c) => c.send(done(BIG)));
      const stored = [message('s1', 'user', '旧问题'), message('s2', 'assistant', '旧回答')];
      const page = await openApp(suite.browser, suite.site, {
        storage: signedIn(USER_A, { [LIST_KEY]: [conv('conv-1', '旧对话')], 'pelkin_messages_conv-1': stored }),
        shell,
      });
      try {
        await page.locator('.conv-item', { hasText: '旧对话' }).click();
        await page.getByText('旧回答').waitFor();
        await fill(page);
        await sendChat(page, '新问题');
        await page.locator('.chat-save-error', { hasText: '本地存储空间不足或不可用，最近的对话没有保存。' }).waitFor();
        await page.locator('.dynamic-island', { hasText: '保存失败' }).waitFor();
        // The reply is still on screen, and the composer usable again.
        assert.equal((await assistantText(page).textContent()).length, BIG.length);
        await page.locator('.chat-input:not([disabled])').waitFor();
        assert.deepEqual((await storedJson(page, LIST_KEY)).map((c) => [c.id, c.messageCount]), [['conv-1', 2]]);
        assert.deepEqual(await storedJson(page, 'pelkin_messages_conv-1'), stored);

        // A new conversation whose first reply cannot be stored is not listed.
        await page.locator('.conv-sidebar__new-btn').click();
        await sendChat(page, '另一个');
        await page.locator('.chat-input:not([disabled])').waitFor();
        await page.locator('.chat-save-error').waitFor();
        assert.deepEqual(await page.locator('.conv-item__title').allTextContents(), ['旧对话']);
        assert.equal(await page.locator('.conv-item--active').count(), 0);

        await page.reload();
        await page.locator('.conv-item', { hasText: '旧对话' }).click();
        await page.getByText('旧回答').waitFor();
        assert.deepEqual(await page.locator('.conv-item__title').allTextContents(), ['旧对话']);
        assert.deepEqual(await page.locator('.chat-msg .chat-text').allTextContents(), ['旧问题', '旧回答']);
        assert.equal(await page.locator('.chat-save-error').count(), 0);
      } finally {
        await page.close();
      }
    });

    it('the banner closes, and a later save that is kept lists the conversation', async () => {
      service.onChat((c) => c.send(done(c.request.message === '大' ? BIG : '小回答')));
      const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
      try {
        await page.locator('.pelkin-nav').waitFor();
        await fill(page);
        await sendChat(page, '大');
        await page.locator('.chat-save-error').waitFor();
        await page.locator('.chat-save-error .ui-error__close').click();
        assert.equal(await page.locator('.chat-save-error').count(), 0);
        // Room again: the whole conversation, the unsaved reply included, is stored with the next reply.
        await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('filler-')).forEach((k) => localStorage.removeItem(k)));
        await sendChat(page, '小');
        await page.locator('.conv-item--active').waitFor();
        const [listed] = await storedJson(page, LIST_KEY);
        assert.deepEqual([listed.title, listed.messageCount], ['大', 4]);
        const kept = await storedJson(page, `pelkin_messages_${listed.id}`);
        assert.deepEqual(kept.map((m) => m.content.length), [1, BIG.length, 1, 3]);
      } finally {
        await page.close();
      }
    });
  });
});
