// The code editor view in the real program under Xvfb, with nothing but the program's own
// pages: Monaco starts with its colours and its TypeScript worker, and the terminal answers.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';

const USER = { id: 'user-e2e', email: 'e2e@example.test', name: 'E2E', avatar: null, role: 'user', plan: 'pro' };

const CLICK = `const el = document.querySelector(arguments[0]); if (el) el.click(); return !!el;`;

// The token colour of the first rendered word `word` in the editor, or null before it is drawn.
const TOKEN_COLOUR = `
  const span = [...document.querySelectorAll('.code-editor__area .view-line span span')].find((s) => s.textContent === arguments[0]);
  return span ? getComputedStyle(span).color : null;`;

const TERMINAL_ROWS = `return [...document.querySelectorAll('.code-terminal .xterm-rows > div')].map((r) => r.textContent.replace(/\\u00a0/g, ' ').trimEnd());`;

describe('code editor view in the desktop program', { timeout: 240000 }, () => {
  let app;

  before(async () => {
    app = await launchPelkin();
    await app.useWindow('main');
    await app.driver.executeScript(
      `localStorage.setItem('pelkin_user', arguments[0]); localStorage.setItem('pelkin_token', 'token'); location.reload();`,
      JSON.stringify(USER),
    );
    // Shown, so the editor and the terminal draw (a hidden view runs no animation frames).
    await waitFor('the main window shown', async () => (await app.invoke('plugin:window|show', { label: 'main' })).ok);
    await waitFor('the navigation', () => app.driver.executeScript(CLICK, '.pelkin-nav__item[aria-label="代码"]'));
    await waitFor('the code view', () => app.driver.executeScript(CLICK, '.file-tree__row[data-path="src/index.ts"]'), { timeoutMs: 60000 });
  });
  after(async () => {
    await app?.stop();
  });

  it('starts Monaco with the pelkin-dark colours, and its TypeScript worker checks the code', async () => {
    const keyword = await waitFor('coloured tokens', () => app.driver.executeScript(TOKEN_COLOUR, 'interface'), { timeoutMs: 60000 });
    assert.equal(keyword, 'rgb(94, 158, 255)');
    // Monaco colours a line when its tokenizer reaches it, so each token is waited for.
    const string = await waitFor('the string token', () => app.driver.executeScript(TOKEN_COLOUR, "'Pelkin'"), { timeoutMs: 60000 });
    assert.equal(string, 'rgb(80, 216, 120)');
    // The loader's own way in is a script element pointing at a public address.
    const scripts = await app.driver.executeScript(`return [...document.scripts].map((s) => s.src).filter((src) => src && !src.startsWith('pelkin://app.invalid/'));`);
    assert.deepEqual(scripts, []);

    // A type error only the TypeScript worker can find.
    await app.driver.executeScript(`document.querySelector('.code-editor__area textarea').focus();`);
    await app.driver.actions().keyDown('\uE009').sendKeys('\uE010').keyUp('\uE009').sendKeys('\nconst n: number = "text";').perform();
    await waitFor('the worker\'s diagnostic', () => app.driver.executeScript(`return !!document.querySelector('.code-editor__area .squiggly-error');`), {
      timeoutMs: 90000,
      intervalMs: 500,
    });
  });

  it('the terminal answers a command', async () => {
    await app.driver.executeScript(`document.querySelector('.code-terminal .xterm-helper-textarea').focus();`);
    await app.driver.actions().sendKeys('node -v\uE007').perform();
    await waitFor('the answer', async () => (await app.driver.executeScript(TERMINAL_ROWS)).includes('v20.11.0'));
  });
});
