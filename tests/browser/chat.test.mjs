// The chat send pipeline in Chromium: stream, POST fallback, fixed fallback text and time limit.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { assistantText, openApp, sendChat, signedIn, storedJson, USER_A, waitReplyEnd } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';
import { chunk, createWebService, done } from '../harness/web-service.mjs';

const FALLBACK = 'AI 服务暂时不可用。\n\n你的消息："hi"\n\n请确保后端服务已启动。';
const wait = (ms) => new Promise((r) => setTimeout(r, ms));

describe('chat replies', { timeout: 120000 }, () => {
  const service = createWebService();
  const suite = useSiteAndBrowser({ service });

  const cases = [
    {
      name: 'chunks then an empty done give the streamed text',
      chat: (c) => (c.send(chunk('Hel')), c.send(chunk('lo')), c.send(done())),
      reply: 'Hello',
      posts: 0,
    },
    {
      name: 'a done carrying the whole reply with no chunk before it',
      chat: (c) => c.send(done('Whole reply')),
      reply: 'Whole reply',
      posts: 0,
    },
    {
      name: 'a socket closed after two chunks keeps them',
      chat: (c) => (c.send(chunk('one ')), c.send(chunk('two')), c.close()),
      reply: 'one two',
      posts: 0,
    },
    {
      name: 'a socket closed before any chunk falls back to the POST',
      chat: (c) => c.close(),
      post: () => ({ json: { data: { content: 'posted reply' } } }),
      reply: 'posted reply',
      posts: 1,
    },
    {
      name: 'an error frame falls back to the POST, whose top-level content counts',
      chat: (c) => (c.send(chunk('partial')), c.send({ type: 'error' })),
      post: () => ({ json: { content: 'plain content' } }),
      reply: 'plain content',
      posts: 1,
    },
    {
      name: 'both failing give the fixed text',
      chat: (c) => c.close(),
      post: () => ({ status: 500, json: { error: 'down' } }),
      reply: FALLBACK,
      posts: 1,
    },
    {
      name: 'an empty POST reply fails too',
      chat: (c) => c.close(),
      post: () => ({ json: { data: { content: '' } } }),
      reply: FALLBACK,
      posts: 1,
    },
  ];

  for (const { name, chat, post, reply, posts } of cases) {
    it(name, async () => {
      service.onChat(chat);
      service.route('POST', '/api/chat', post ?? (() => ({ status: 500, body: 'unused' })));
      const before = service.requests.length;
      const chatsBefore = service.chats.length;
      const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
      try {
        await sendChat(page, 'hi');
        await waitReplyEnd(page);
        assert.equal(await assistantText(page).textContent(), reply);

        const sent = service.chats[chatsBefore].request;
        assert.deepEqual(sent, { message: 'hi', model: 'qwen3.6-flash', history: [{ role: 'user', content: 'hi' }] });
        const newPosts = service.requests.slice(before).filter((r) => r.path === '/api/chat');
        assert.equal(newPosts.length, posts);
        if (posts) assert.deepEqual(newPosts[0].body, sent);
        if (posts) assert.equal(newPosts[0].headers['content-type'], 'application/json');

        const [conversation] = await storedJson(page, `pelkin_conversations_${USER_A.id}`);
        assert.deepEqual([conversation.title, conversation.lastMessage, conversation.messageCount], ['hi', 'hi', 2]);
        const stored = await storedJson(page, `pelkin_messages_${conversation.id}`);
        assert.deepEqual(
          stored.map((m) => [m.role, m.content]),
          [
            ['user', 'hi'],
            ['assistant', reply],
          ],
        );
        assert.equal(await page.locator('.conv-item--active .conv-item__title').textContent(), 'hi');
      } finally {
        await page.close();
      }
    });
  }

  it('a stream still running at 30 s is abandoned for the POST', async () => {
    let socketClosed = false;
    service.onChat((c) => {
      c.socket.on('close', () => (socketClosed = true));
      c.send(chunk('streamed so far'));
    });
    service.route('POST', '/api/chat', () => ({ json: { data: { content: 'after the cut' } } }));
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A), clock: true });
    try {
      // The installed clock runs on in real time, so the limit is crossed on a paused clock: a stream
      // slow to start on a busy machine must not use up the margin before the check at 29 s.
      const sentAt = await page.evaluate(() => Date.now());
      await sendChat(page, 'hi');
      await page.getByText('streamed so far').waitFor();
      await page.clock.pauseAt(sentAt + 29000);
      await wait(200);
      assert.equal(await assistantText(page).textContent(), 'streamed so far');
      await page.clock.fastForward(10000);
      await page.clock.resume();
      await page.getByText('after the cut').waitFor();
      await waitReplyEnd(page);
      for (let i = 0; i < 250 && !socketClosed; i++) await wait(20);  // the close reaches the service a little later
      assert.equal(socketClosed, true);
    } finally {
      await page.close();
    }
  });

  it('a reply stays in the conversation it was sent in while another one is shown', async () => {
    let finish;
    const released = new Promise((r) => (finish = r));
    service.onChat(async (c) => {
      c.send(chunk('part'));
      await released;
      c.send(done('full answer'));
    });
    const list = [
      { id: 'conv-1', title: 'first', lastMessage: 'x', updatedAt: 1, messageCount: 1 },
      { id: 'conv-2', title: 'second', lastMessage: 'y', updatedAt: 2, messageCount: 1 },
    ];
    const secondMessages = [{ id: 'm2', role: 'user', content: 'second talk', timestamp: 2 }];
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A, {
        [`pelkin_conversations_${USER_A.id}`]: list,
        'pelkin_messages_conv-2': secondMessages,
      }),
    });
    try {
      await page.locator('.conv-item', { hasText: 'first' }).click();
      await sendChat(page, 'question');
      await page.getByText('part').waitFor();
      await page.locator('.conv-item', { hasText: 'second' }).click();
      await page.getByText('second talk').waitFor();
      finish();
      await waitReplyEnd(page);
      await wait(200);
      assert.equal(await page.getByText('full answer').count(), 0);
      assert.deepEqual(await storedJson(page, 'pelkin_messages_conv-2'), secondMessages);
      const first = await storedJson(page, 'pelkin_messages_conv-1');
      assert.deepEqual(first.map((m) => m.content), ['question', 'full answer']);
      await page.locator('.conv-item', { hasText: 'first' }).click();
      await page.getByText('full answer').waitFor();
    } finally {
      await page.close();
    }
  });

  it('while one conversation awaits its reply, only it shows the cursor; the others can send', async () => {
    let finish;
    const released = new Promise((r) => (finish = r));
    service.onChat(async (c) => {
      if (c.request.message === 'slow') {
        c.send(chunk('partial'));
        await released;
      }
      c.send(done(`re: ${c.request.message}`));
    });
    const list = [
      { id: 'conv-1', title: 'first', lastMessage: 'x', updatedAt: 1, messageCount: 2 },
      { id: 'conv-2', title: 'second', lastMessage: 'y', updatedAt: 2, messageCount: 2 },
    ];
    const talk = (id) => [
      { id: `${id}-q`, role: 'user', content: `${id} q`, timestamp: 1 },
      { id: `${id}-a`, role: 'assistant', content: `${id} a`, timestamp: 1 },
    ];
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A, { [`pelkin_conversations_${USER_A.id}`]: list, 'pelkin_messages_conv-1': talk('conv-1'), 'pelkin_messages_conv-2': talk('conv-2') }),
    });
    const marks = () => Promise.all([page.locator('.chat-cursor').count(), page.locator('.chat-typing').count(), page.locator('.chat-input').isDisabled()]);
    try {
      await page.locator('.conv-item', { hasText: 'first' }).click();
      await sendChat(page, 'slow');
      await page.getByText('partial').waitFor();
      assert.deepEqual(await marks(), [1, 0, true]);

      await page.locator('.conv-item', { hasText: 'second' }).click();
      await page.getByText('conv-2 a').waitFor();
      assert.deepEqual(await marks(), [0, 0, false]);
      await sendChat(page, 'quick');
      await page.getByText('re: quick').waitFor();
      await page.locator('.chat-input:not([disabled])').waitFor();
      assert.deepEqual(await marks(), [0, 0, false]);

      await page.locator('.conv-sidebar__new-btn').click();
      assert.deepEqual(await marks(), [0, 0, false]);

      await page.locator('.conv-item', { hasText: 'first' }).click();
      await page.getByText('partial').waitFor();
      assert.deepEqual(await marks(), [1, 0, true]);
      finish();
      await page.getByText('re: slow').waitFor();
      await page.locator('.chat-input:not([disabled])').waitFor();
      assert.deepEqual(await marks(), [0, 0, false]);
      assert.deepEqual((await storedJson(page, 'pelkin_messages_conv-2')).map((m) => m.content), ['conv-2 q', 'conv-2 a', 'quick', 're: quick']);
    } finally {
      await page.close();
    }
  });

  it('a reply\'s images of the service and inline ones load at once; one from elsewhere waits for a click on its link', async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
    service.route('GET', '/files/own.png', () => ({ body: png, type: 'image/png' }));
    const reply = [
      '![own](https://api.pelkin.invalid/files/own.png)',
      `![dot](data:image/png;base64,${png.toString('base64')})`,
      '![far](https://elsewhere.test/track.png?secret=1)',
    ].join('\n');
    service.onChat((c) => c.send(done(reply)));
    const far = [];
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A),
      prepare: (p) => p.route('https://elsewhere.test/**', (route) => (far.push(route.request().url()), route.fulfill({ body: png, contentType: 'image/png' }))),
    });
    const loaded = () => page.locator('.chat-msg--assistant img.chat-image-inline').evaluateAll((imgs) => imgs.map((i) => [i.alt, i.complete && i.naturalWidth]));
    try {
      await sendChat(page, 'images');
      await waitReplyEnd(page);
      await page.waitForFunction(() => [...document.querySelectorAll('.chat-msg--assistant img')].every((i) => i.complete));
      assert.deepEqual(await loaded(), [['own', 1], ['dot', 1]]);
      const link = page.locator('.chat-msg--assistant a.chat-image-link');
      assert.equal(await link.textContent(), 'far · 点击从 elsewhere.test 加载');
      await wait(300);
      assert.deepEqual(far, []);
      await link.click();
      await page.waitForFunction(() => document.querySelectorAll('.chat-msg--assistant img').length === 3 && [...document.querySelectorAll('.chat-msg--assistant img')].every((i) => i.complete));
      assert.deepEqual(await loaded(), [['own', 1], ['dot', 1], ['far', 1]]);
      assert.deepEqual(far, ['https://elsewhere.test/track.png?secret=1']);
      assert.equal(page.url().startsWith(suite.site.url), true);
    } finally {
      await page.close();
    }
  });

  it('an image loaded by a click while its reply streams stays loaded once the reply is finished', async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
    let finish;
    const released = new Promise((r) => (finish = r));
    service.onChat(async (c) => {
      c.send(chunk('![far](https://elsewhere.test/late.png)\n'));
      await released;
      c.send(chunk('the rest'));
      c.send(done());
    });
    const page = await openApp(suite.browser, suite.site, {
      storage: signedIn(USER_A),
      prepare: (p) => p.route('https://elsewhere.test/**', (route) => route.fulfill({ body: png, contentType: 'image/png' })),
    });
    try {
      await sendChat(page, 'image');
      await page.locator('.chat-msg--assistant a.chat-image-link').click();
      await page.locator('.chat-msg--assistant img.chat-image-inline').waitFor();
      finish();
      await waitReplyEnd(page);
      await page.getByText('the rest').waitFor();
      assert.equal(await page.locator('.chat-msg--assistant a.chat-image-link').count(), 0);
      assert.equal(await page.locator('.chat-msg--assistant img.chat-image-inline').getAttribute('src'), 'https://elsewhere.test/late.png');
    } finally {
      await page.close();
    }
  });

  // A long reply is drawn in blocks of lines; where two blocks meet, empty lines must stay.
  it('a long reply takes the height of its text written out in one block', async () => {
    const lines = Array.from({ length: 140 }, (_, i) => ([62, 63, 64, 127, 128].includes(i) ? '' : `line ${i}`));
    const reply = lines.join('\n');
    service.onChat((c) => c.send(done(reply)));
    const page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    try {
      await sendChat(page, 'long');
      await waitReplyEnd(page);
      const [drawn, written] = await assistantText(page).evaluate((el, text) => {
        const plain = document.createElement('div');
        plain.className = el.className;
        plain.textContent = text;
        el.after(plain);
        return [el.offsetHeight, plain.offsetHeight];
      }, reply);
      assert.ok(written > 0);
      assert.equal(drawn, written);
    } finally {
      await page.close();
    }
  });
});
