// The command bridge of the real program: answers reach the page as the JSON text the native side
// wrote, arguments JSON cannot carry are refused by the bridge script with a clear text, and the
// windows stay on the program's own pages, sending web addresses to the system browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchPelkin, makeHome, waitFor } from '../harness/desktop.mjs';

// A HOME whose desktop hands http and https addresses to a script that records them, in place of a browser.
function homeWithRecordingBrowser() {
  const home = makeHome();
  const opened = path.join(home.dir, 'opened.txt');
  const browser = path.join(home.dir, 'browser.sh');
  fs.writeFileSync(browser, `#!/bin/sh\necho "$1" >> '${opened}'\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(home.env.XDG_DATA_HOME, 'applications'));
  fs.writeFileSync(path.join(home.env.XDG_DATA_HOME, 'applications/recording-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`);
  fs.writeFileSync(path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\nx-scheme-handler/https=recording-browser.desktop\n');
  return { home, opened: () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []) };
}

let app;
let browser;
let site;
const siteRequests = [];
before(async () => {
  site = http.createServer((req, res) => {
    siteRequests.push(req.url);
    res.end('<p id="outside">outside</p>');
  });
  await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
  browser = homeWithRecordingBrowser();
  app = await launchPelkin({ home: browser.home });
  await app.useWindow('login');
  await waitFor('login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
});
after(async () => {
  await app?.stop();
  site?.close();
});

describe('command bridge', () => {
  it('answers app_info with its keys in field order, and only calls that carry the key', async () => {
    assert.deepEqual(await app.invokeText('app_info'), {
      ok: true,
      text: '{"name":"Pelkin","version":"0.4.0","platform":"linux","is_desktop":true}',
    });
    const forged = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const channel = window.webkit.messageHandlers.pelkin;
      Promise.all([channel.postMessage('{"key":"0","cmd":"app_info","args":{}}'), channel.postMessage({ cmd: 'app_info' })])
        .then(done, (e) => done(String(e)));
    `);
    assert.deepEqual(forged.map((text) => JSON.parse(text)), Array(2).fill({ ok: false, error: 'invalid invoke key' }));
  });

  it('refuses arguments JSON cannot carry, and settles for each', async () => {
    // Each case builds its arguments in the page; `refused` is the rejection text, or null when the call goes through.
    const cases = [
      ['a function', '({ host: { name: "n", onSave() {} } })', 'invalid invoke arguments: args.host.onSave is a function'],
      ['the window', '({ target: window })', 'invalid invoke arguments: args.target is a Window object'],
      ['an element in a list', '({ list: [1, document.body] })', 'invalid invoke arguments: args.list.1 is a HTMLBodyElement object'],
      ['a cycle', '(() => { const a = { b: {} }; a.b.a = a; return { a }; })()', 'invalid invoke arguments: args.a.b.a refers back to itself'],
      ['50,000 levels', '(() => { let v = {}; for (let i = 0; i < 50000; i++) v = { v }; return v; })()',
        'invalid invoke arguments: args nest deeper than 512 levels'],
      ['a lone surrogate in a text', '({ text: "a\\ud800b" })', 'invalid invoke arguments: args.text holds a lone surrogate'],
      ['a lone surrogate in a key', '({ host: { ["\\udc00"]: 1 } })', 'invalid invoke arguments: args.host has a key with a lone surrogate'],
      ['a lone surrogate in the name', '({})', 'invalid invoke arguments: cmd holds a lone surrogate', '"app_info\\ud800"'],
      ['NaN', '({ durationSeconds: NaN })', 'invalid invoke arguments: args.durationSeconds is not a finite number'],
      ['a big integer', '({ n: 1n })', 'invalid invoke arguments: args.n is a bigint'],
      ['a date', '({ at: new Date(0) })', 'invalid invoke arguments: args.at is a Date object'],
      ['a getter that throws', '({ get x() { throw new Error("boom"); } })', 'invalid invoke arguments: Error: boom'],
      // What JSON carries goes through: shared (not cyclic) objects, undefined as JSON writes it, pairs of surrogates.
      ['512 levels, as deep as the native reader goes', '(() => { let v = {}; for (let i = 1; i < 512; i++) v = { v }; return v; })()', null],
      ['a shared object and undefined', '(() => { const s = { k: "😀" }; return { a: s, b: [s, undefined], c: undefined }; })()', null],
    ];
    // Built as script text: the page's policy allows no eval.
    const calls = cases.map(([, args, , cmd = '"app_info"']) => `() => shell.invoke(${cmd}, ${args})`).join(',\n');
    const got = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const shell = window.__PELKIN_SHELL__;
      const bound = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r({ hung: true }), 5000))]);
      Promise.all([${calls}].map((call) => bound(call().then(() => ({ refused: null }), (error) => ({ refused: error })))))
        .then(done, (e) => done(String(e)));
    `);
    assert.deepEqual(
      got.map((g, i) => [cases[i][0], g]),
      cases.map(([name, , refused]) => [name, { refused }]),
    );
  });

  it('passes what it sends to the command unchanged', async () => {
    const sent = { event: 'probe', payload: { z: [1.5, 'é😀', null, true], a: { '': -0, 'x"y': 'line\nbreak' } } };
    const got = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const shell = window.__PELKIN_SHELL__;
      const id = shell.registerHandler((event, payload) => done(JSON.stringify(payload)));
      shell.invoke('plugin:event|listen', { event: 'probe', handler: id })
        .then(() => shell.invoke('plugin:event|emit', arguments[0]));
    `, sent);
    assert.equal(got, '{"z":[1.5,"é😀",null,true],"a":{"":0,"x\\"y":"line\\nbreak"}}');
  });
});

describe('navigation', () => {
  const siteUrl = (p) => `http://127.0.0.1:${site.address().port}${p}`;
  const onOwnPage = () => app.driver.executeScript('return [location.href, typeof window.__PELKIN_SHELL__]');
  const ownPage = ['pelkin://app.invalid/index.html', 'object'];
  // A control over the login page that WebDriver clicks as a user would.
  const addControl = (html, script = '') => app.driver.executeScript(`
    const box = document.createElement('div');
    box.style = 'position:fixed;left:10px;top:10px;z-index:99999;background:#fff';
    box.innerHTML = arguments[0];
    document.body.append(box);
    ${script}`, html);

  it('opens web addresses in the system browser and keeps the window on its page', async () => {
    const cases = [
      ['location.assign', () => app.driver.executeScript('location.assign(arguments[0])', siteUrl('/assign')), '/assign'],
      ['a link', async () => {
        await addControl(`<a id="probe-link" href="${siteUrl('/link')}">link</a>`);
        await app.driver.findElement(By.id('probe-link')).click();
      }, '/link'],
      ['window.open', async () => {
        await addControl('<button id="probe-open">open</button>',
          `document.getElementById('probe-open').onclick = () => window.open(${JSON.stringify(siteUrl('/open'))});`);
        await app.driver.findElement(By.id('probe-open')).click();
      }, '/open'],
    ];
    for (const [name, go, where] of cases) {
      await go();
      await waitFor(`${name}: the browser given the address`, () => browser.opened().includes(siteUrl(where)));
      assert.deepEqual(await onOwnPage(), ownPage, name);
    }
    assert.equal((await app.driver.getAllWindowHandles()).length, 2, 'no window was added');
    assert.deepEqual(siteRequests, [], 'the window itself never loaded the site');
  });

  it('refuses every other address, and gives no page of another origin the bridge', async () => {
    await app.driver.executeScript("location.assign('pelkin://elsewhere.invalid/')");
    await waitFor('the refusal line', () => app.stderr().includes('[Pelkin] 已拒绝跳转到 pelkin://elsewhere.invalid/'));
    assert.deepEqual(await onOwnPage(), ownPage);
    await app.driver.executeScript("location.assign('file:///etc/hostname')");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await onOwnPage(), ownPage);

    // A data address is let through (downloads use them; the page itself cannot open one in the
    // window, the driver can) but has an origin of its own: no bridge there.
    await app.driver.get('data:text/html,<p id=elsewhere>elsewhere</p>');
    const elsewhere = await waitFor('the data page', () => app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      if (!document.getElementById('elsewhere')) return done(null);
      window.webkit.messageHandlers.pelkin.postMessage('{"cmd":"app_info","args":{}}')
        .then((text) => done({ shell: typeof window.__PELKIN_SHELL__, answer: JSON.parse(text) }), (e) => done({ error: String(e) }));
    `));
    assert.deepEqual(elsewhere, { shell: 'undefined', answer: { ok: false, error: 'invalid invoke key' } });
    await app.driver.navigate().back();
    await waitFor('the own page again', async () => (await onOwnPage())[1] === 'object');
    assert.deepEqual(browser.opened().filter((a) => !a.startsWith('http://127.0.0.1')), []);
  });
});
