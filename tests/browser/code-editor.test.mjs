// The code editor view in Chromium: editing and saving through Monaco, the simulated terminal
// read from its rows, the name field's refusals, and nothing fetched from outside the page.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { useSiteAndBrowser } from '../harness/browser-suite.mjs';

// The terminal's screen, one text per row, without trailing blanks.
const terminalRows = (page) =>
  page.locator('.code-terminal .xterm-rows > div').evaluateAll((rows) => rows.map((r) => r.textContent.replace(/\u00a0/g, ' ').trimEnd()));

// What shows why a wait on the terminal failed: the rows on screen, the widget's whole buffer,
// where the keys go, and the sample file's text as the view's handlers read it. Those are read
// from the refs among the view's hooks: a ref is one object for both copies of a component's
// fiber, where a state hook read through a DOM node's fiber can be a render behind.
function terminalReport(page) {
  return page.evaluate(() => {
    const fiberOf = (el) => el && el[Object.keys(el).find((k) => k.startsWith('__reactFiber$'))];
    const refValues = (el) => {
      const values = [];
      for (let fiber = fiberOf(el); fiber; fiber = fiber.return) {
        for (let hook = fiber.memoizedState; hook && typeof hook === 'object' && 'next' in hook; hook = hook.next) {
          const value = hook.memoizedState;
          if (value && typeof value === 'object' && Object.keys(value).join() === 'current') values.push(value.current);
        }
      }
      return values;
    };
    const session = refValues(document.querySelector('.code-terminal__body')).find((v) => v?.term);
    const buffer = session?.term.buffer.active;
    const copies = new Set();
    const seen = new Set();
    const look = (value, depth) => {
      if (!value || typeof value !== 'object' || depth > 5 || seen.has(value) || value instanceof Node) return;
      seen.add(value);
      if (value.path === 'src/index.ts' && typeof value.content === 'string') copies.add(`${'dirty' in value ? 'tab' : 'tree'}: ${JSON.stringify(value.content.slice(-40))}`);
      for (const inner of Array.isArray(value) ? value : Object.values(value)) look(inner, depth + 1);
    };
    for (const value of refValues(document.querySelector('.code-editor > *'))) look(value, 0);
    const active = document.activeElement;
    return {
      rows: [...document.querySelectorAll('.code-terminal .xterm-rows > div')].map((r) => r.textContent.replace(/\u00a0/g, ' ').trimEnd()),
      buffer: buffer && Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i)?.translateToString(true)),
      typed: session?.line,
      focus: active && `${active.tagName.toLowerCase()}.${[...active.classList].join('.')} in terminal: ${active.closest('.code-terminal') != null}`,
      file: [...copies],
    };
  });
}

// Runs `wait`; on a time-out, the error carries the terminal's report.
async function withReport(page, wait) {
  try {
    await wait;
  } catch (err) {
    err.message += `\nterminal: ${JSON.stringify(await terminalReport(page).catch((e) => e.message), null, 2)}`;
    throw err;
  }
}

const waitForRow = (page, text) =>
  withReport(
    page,
    page.waitForFunction(
      (wanted) => [...document.querySelectorAll('.code-terminal .xterm-rows > div')].some((r) => r.textContent.replace(/\u00a0/g, ' ').trimEnd() === wanted),
      text,
    ),
  );

// Waits until the row the cursor is on reads `text` (the widget draws on the next frame).
const waitForPrompt = (page, text) =>
  withReport(
    page,
    page.waitForFunction((wanted) => {
      const cursor = document.querySelector('.code-terminal .xterm-cursor');
      const row = cursor?.closest('.xterm-rows > div');
      return row?.textContent.replace(/\u00a0/g, ' ').trimEnd() === wanted;
    }, text),
  );

async function typeInTerminal(page, text) {
  await page.locator('.code-terminal .xterm').click();
  // Keys typed before the terminal has the focus would go to the editor.
  await page.waitForFunction(() => document.activeElement?.closest('.code-terminal') != null);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

describe('code editor view in Chromium', { timeout: 240000 }, () => {
  const suite = useSiteAndBrowser();
  let page;
  const outside = [];

  before(async () => {
    page = await openApp(suite.browser, suite.site, { storage: signedIn(USER_A) });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.locator('.pelkin-nav').waitFor();
    // What the code view asks for, not the chat view's own requests to its service as it opens.
    await page.locator('.chat-main').waitFor();
    await page.waitForLoadState('networkidle');
    suite.browser.context.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(`${suite.site.url}/`) && !/^(data|blob):/.test(url)) outside.push(url);
    });
    await page.locator('.pelkin-nav__item[aria-label="代码"]').click();
    await page.locator('.code-editor').waitFor();
    await waitForRow(page, 'Type "help" for available commands');
  });

  it('edits a file with its unsaved mark, clears it by undoing or with Ctrl+S, and cat shows the saved text', async () => {
    await page.locator('.file-tree__row[data-path="src/index.ts"]').click();
    const editor = page.locator('.code-editor__area .monaco-editor');
    await editor.locator('.view-lines').waitFor({ timeout: 60000 });
    const dirty = page.locator('.code-tab[data-path="src/index.ts"] .code-tab__dirty');
    const unsaved = page.locator('.code-status__unsaved');

    await editor.locator('.view-lines').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('z');
    await dirty.waitFor();
    assert.equal(await unsaved.textContent(), '未保存');
    await page.keyboard.press('Backspace');
    await dirty.waitFor({ state: 'detached' });
    assert.equal(await unsaved.count(), 0);

    await page.keyboard.type('// saved');
    await dirty.waitFor();
    await page.keyboard.press('Control+s');
    await dirty.waitFor({ state: 'detached' });
    assert.equal(await unsaved.count(), 0);
    await waitForRow(page, 'Saved: src/index.ts');

    await typeInTerminal(page, 'cat index.ts');
    await waitForRow(page, '// saved');
  });

  it('colours the code and runs the open file', async () => {
    const classes = await page.locator('.code-editor__area .view-line span span').evaluateAll((spans) => new Set(spans.map((s) => s.className)).size);
    assert.ok(classes >= 4, `token classes: ${classes}`);
    await page.locator('.code-tabs__tool[title="运行"]').click();
    await waitForRow(page, '▶ Running index.ts...');
    await waitForRow(page, 'Pelkin v0.2.0');
    await waitForRow(page, 'listFeatures(');
  });

  it('answers commands, takes pasted text key by key, and walks the history with the arrows', async () => {
    await typeInTerminal(page, 'clear');
    await typeInTerminal(page, 'echo  hello   world');
    await waitForRow(page, 'hello world');
    await typeInTerminal(page, 'nosuch');
    await waitForRow(page, 'command not found: nosuch');

    await page.locator('.code-terminal .xterm-helper-textarea').evaluate((area) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'echo one\necho two\n');
      area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await waitForRow(page, 'one');
    await waitForRow(page, 'two');

    await page.keyboard.press('ArrowUp');
    await waitForPrompt(page, 'pelkin> echo two');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await waitForPrompt(page, 'pelkin> nosuch');
    await page.keyboard.press('ArrowDown');
    await waitForPrompt(page, 'pelkin> echo one');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await waitForPrompt(page, 'pelkin>');
  });

  it('shows the banner again after hiding, and Up waits for a command entered there', async () => {
    await page.locator('.code-status__toggle', { hasText: '隐藏终端' }).click();
    assert.equal(await page.locator('.code-terminal').count(), 0);
    await page.locator('.code-status__toggle', { hasText: '显示终端' }).click();
    await waitForRow(page, 'Pelkin Terminal v1.0.0');
    assert.equal((await terminalRows(page)).filter((r) => r.includes('hello world')).length, 0);
    await page.locator('.code-terminal .xterm').click();
    await page.keyboard.press('ArrowUp');
    await waitForPrompt(page, 'pelkin>');
    await typeInTerminal(page, 'date');
    await page.keyboard.press('ArrowUp');
    await waitForPrompt(page, 'pelkin> date');
  });

  it('refuses a name already used in the folder and keeps the field open', async () => {
    await page.locator('.file-tree__row[data-path="src"]').click({ button: 'right' });
    await page.locator('.code-menu__item', { hasText: '新建文件' }).first().click();
    const field = page.locator('.code-name__input');
    assert.equal(await field.getAttribute('placeholder'), '文件名称');
    await field.fill('utils.ts');
    await field.press('Enter');
    assert.equal(await page.locator('.code-name__error').textContent(), '"utils.ts" 已存在');
    await field.fill('Makefile');
    await field.press('Enter');
    await page.locator('.file-tree__row[data-path="src/Makefile"]').waitFor();
    assert.equal(await field.count(), 0);
  });

  it('fetched nothing from outside the page, workers included', async () => {
    assert.ok(suite.site.served.some((p) => /^\/assets\/ts\.worker-.*\.js$/.test(p)), 'the TypeScript worker came from the page');
    assert.deepEqual(outside, []);
  });
});
