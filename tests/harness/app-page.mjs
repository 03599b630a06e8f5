// Opening the page with a prepared local storage, and driving the chat through its markup.
import { fakeShellScript } from './fake-shell.mjs';
import { routeServiceHost } from './service-host.mjs';

export const USER_A = { id: 'user-a', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'pro' };
export const USER_B = { id: 'user-b', email: 'b@example.test', name: 'B', avatar: null, role: 'user', plan: 'free' };

// storage: { key: value } replaces the origin's local storage once per tab, before the page's
// first script (values that are not text are stored as JSON); shell: options of fakeShellScript, or none for a plain browser;
// prepare(page) runs before the page loads (routes that patch the page's globals must be set by then).
// The build's web-service host is carried to `site`, so the site's stand-in service answers the
// page's requests and sockets.
export async function openApp(browser, site, { storage = {}, shell, clock = false, prepare } = {}) {
  const page = await browser.newPage();
  await routeServiceHost(page, site);
  await prepare?.(page);
  if (shell) await page.addInitScript(fakeShellScript(shell));
  await page.addInitScript((entries) => {
    if (sessionStorage.getItem('__seeded')) return;
    sessionStorage.setItem('__seeded', '1');
    localStorage.clear();
    for (const [key, value] of Object.entries(entries)) {
      localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
    }
  }, storage);
  if (clock) await page.clock.install();
  await page.goto(site.url);
  return page;
}

// Stops the page's clock just ahead of its present time. On a loaded machine that time can pass
// before the call lands, which the clock refuses ("Cannot fast-forward to the past"): ask again.
export async function pauseClockAhead(page) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);
    } catch (error) {
      if (attempt === 5 || !String(error).includes('fast-forward to the past')) throw error;
    }
  }
}

export const signedIn = (user, extra = {}) => ({ pelkin_user: user, pelkin_token: 'token', ...extra });

export async function sendChat(page, text) {
  await page.locator('.chat-input').fill(text);
  await page.locator('.chat-input__send').click();
}

// The reply's rendered text, without the streaming cursor.
export const assistantText = (page) => page.locator('.chat-msg--assistant .chat-msg__content .chat-text').last();

export async function storedJson(page, key) {
  const text = await page.evaluate((k) => localStorage.getItem(k), key);
  return text === null ? null : JSON.parse(text);
}

// Resolves when the reply has been stored (its conversation is listed and active) and no reply
// is awaited any more.
export async function waitReplyEnd(page) {
  await page.locator('.conv-item--active').waitFor({ timeout: 10000 });
  await page.locator('.chat-input:not([disabled])').waitFor({ timeout: 10000 });
}
