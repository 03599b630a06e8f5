// The real program under Xvfb with the stand-in engine: a cloud run from the studio view ends
// "completed", and its video is served to the page through the media address, and nothing else is,
// not even a file swapped in under its name; a cancelled run is no longer polled and leaves the
// local run after it alone.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchPelkin, repoRoot, waitFor } from '../harness/desktop.mjs';
import { endProcess, tempDir } from '../harness/processes.mjs';

const STAND_IN = path.join(repoRoot, 'native/tests/digital_human/fixtures/stand_in_engine.py');
// The program always starts its engine on this port, so it must be free while this test runs.
const ENGINE_PORT = 7861;
const ENGINE = `http://127.0.0.1:${ENGINE_PORT}`;
const USER = { id: 'u1', email: 'tester@example.test', name: 'tester', username: 'tester', avatar: null, role: 'user', plan: 'pro' };

function portAnswers(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

const mediaAddress = (file) => `pelkin://app.invalid/media/?path=${encodeURIComponent(file)}`;

// Fetches `url` from the page; the body comes back as base64.
const PAGE_FETCH = `
  const done = arguments[arguments.length - 1];
  fetch(arguments[0], { headers: arguments[1] ? { Range: arguments[1] } : {} })
    .then(async (response) => {
      const bytes = new Uint8Array(await response.arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      done({ status: response.status, range: response.headers.get('Content-Range'), body: btoa(binary) });
    }, (error) => done({ error: String(error) }));
`;

describe('studio view in the desktop program with the stand-in engine', { timeout: 180000 }, () => {
  let dir;
  let video;
  let other;
  let app;

  before(async () => {
    assert.equal(await portAnswers(ENGINE_PORT), false, `port ${ENGINE_PORT} is taken; this test needs it free`);
    dir = tempDir('pelkin-studio-');
    fs.mkdirSync(path.join(dir, 'digital-human'));
    fs.copyFileSync(STAND_IN, path.join(dir, 'digital-human/server.py'));
    fs.mkdirSync(path.join(dir, 'results'));
    video = path.join(dir, 'results', '成片 1.mp4');
    // An MP4 file type box first: only files that look like video or audio are served.
    const body = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 7 + (i >> 8)) & 0xff));
    Buffer.from('000000186674797069736f6d00000200', 'hex').copy(body);
    fs.writeFileSync(video, body);
    other = path.join(dir, 'results', 'other.mp4');
    fs.writeFileSync(other, 'not a result of this run');
    // The program looks for digital-human/server.py beside its working directory too; a working
    // directory inside the temp folder keeps any stray /tmp/digital-human out of reach.
    const cwd = path.join(dir, 'run');
    fs.mkdirSync(cwd);
    // The first python3 on PATH is probed with a bounded wait; a slow shim would not answer in time.
    app = await launchPelkin({ cwd, env: { PATH: '/usr/bin:/bin' } });
  });

  after(async () => {
    await app?.stop();
    const left = await waitFor('the engine port to close', async () => !(await portAnswers(ENGINE_PORT)), {
      timeoutMs: 10000,
    }).catch(() => false);
    const pid = Number(app?.stderr().match(/server\.py \(pid=(\d+)\)/)?.[1]);
    if (!left) {
      await endProcess(pid);
      assert.fail(`the engine (pid ${pid}) outlived the program`);
    }
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
    // Quitting with the engine held says so, as the engine service's own end does.
    if (pid) assert.match(app.stderr(), new RegExp(`\\[Pelkin\\]\\[数字人\\] 服务实例销毁，终止 Python 子进程 \\(pid=${pid}\\)`));
  });

  const script = (js, ...args) => app.driver.executeScript(js, ...args);
  const click = (selector) => script(`const el = document.querySelector(arguments[0]); if (el) el.click(); return !!el;`, selector);
  const clickText = (selector, text) =>
    script(
      `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1] && !e.disabled);
       if (el) el.click(); return !!el;`,
      selector,
      text,
    );
  // The stand-in's replies to `route` take `responses` in order, the last one staying.
  const scriptRoute = async (route, responses) => {
    const scripted = await fetch(`${ENGINE}/__script`, { method: 'POST', body: JSON.stringify({ route, responses }) });
    assert.equal(scripted.status, 200);
  };
  const requestsTo = async (route) => (await (await fetch(`${ENGINE}/__requests`)).json()).filter((r) => r.target.startsWith(route));

  it('runs the cloud pipeline to "completed" and plays the result through the media address only', async () => {
    const driver = app.driver;

    await app.handOver(USER);
    await waitFor('the navigation', () => click('.pelkin-nav__item[aria-label="数字人"]'));
    await waitFor('the studio view', () => script(`return !!document.querySelector('.dh-panel')`));

    assert.ok(await click('.dh-icon-btn[title="引擎设置"]'));
    await waitFor('the start button', () => clickText('.dh-settings button', '启动引擎'));
    await waitFor('the engine running', () => script(
      `return [...document.querySelectorAll('.dh-settings button')].some((b) => b.textContent.trim() === '停止引擎')`,
    ), { timeoutMs: 40000, intervalMs: 200 });
    assert.match(app.stderr(), new RegExp(`${path.join(dir, 'digital-human/server.py')} \\(pid=\\d+\\)`));
    // A free value from the engine reaches the page with its keys in ascending order, at every depth.
    const configureReply = (responses) =>
      fetch(`${ENGINE}/__script`, { method: 'POST', body: JSON.stringify({ route: '/cloud/configure', responses }) });
    await configureReply([{ json: { zeta: 1, success: true, alpha: { y: [2, { d: 1, c: 0 }], b: 3 } } }]);
    assert.deepEqual(await app.invokeText('dh_configure_cloud_provider', { providerId: 'p', config: { api_key: 'k' } }), {
      ok: true,
      text: '{"alpha":{"b":3,"y":[2,{"c":0,"d":1}]},"success":true,"zeta":1}',
    });
    await configureReply([]);
    await scriptRoute('/pipeline/status', [
      { json: { status: 'running', global_progress: 40, current_stage: 'tts_synthesis', message: '处理中' } },
      { json: { status: 'completed', global_progress: 100, current_stage: 'done', message: '完成', result: { video_path: video } } },
    ]);

    assert.ok(await click('.dh-avatar'));
    await driver.findElement(By.css('.dh-textarea')).sendKeys('Hello from the studio test');
    const keyField = await waitFor('the provider key field', async () => {
      const found = await driver.findElements(By.css('input[placeholder="输入云端提供商 API Key..."]'));
      return found[0];
    });
    await keyField.sendKeys('sk-test');
    assert.ok(await clickText('.dh-generate button', '启动云端管线'));

    const shown = await waitFor('the run to complete', () => script(`
      const v = document.querySelector('.dh-result video');
      return v && { title: document.querySelector('.dh-result .dh-section__title').textContent, src: v.getAttribute('src') };
    `), { timeoutMs: 30000, intervalMs: 200 });
    assert.equal(shown.title, '生成成功');
    assert.equal(shown.src, mediaAddress(video));
    assert.ok(await script(`return [...document.querySelectorAll('.dh-log__line')].some((l) => l.textContent.endsWith('✓ 云端管线执行完成'))`));
    const requests = await (await fetch(`${ENGINE}/__requests`)).json();
    const run = requests.find((r) => r.target === '/pipeline/run');
    assert.equal(JSON.parse(run.body).script, 'Hello from the studio test');

    const bytes = fs.readFileSync(video);
    const cases = [
      { range: 'bytes=0-', status: 206, contentRange: `bytes 0-${bytes.length - 1}/${bytes.length}`, body: bytes },
      { range: 'bytes=65536-65545', status: 206, contentRange: `bytes 65536-65545/${bytes.length}`, body: bytes.subarray(65536, 65546) },
      { range: null, status: 200, contentRange: null, body: bytes },
    ];
    for (const c of cases) {
      const got = await driver.executeAsyncScript(PAGE_FETCH, shown.src, c.range);
      assert.equal(got.error, undefined, got.error);
      assert.deepEqual([got.status, got.range], [c.status, c.contentRange], c.range ?? 'no range');
      assert.ok(Buffer.from(got.body, 'base64').equals(c.body), `${c.range ?? 'no range'}: the file's bytes`);
    }
    for (const refused of [other, path.join(dir, 'results', '..', 'results', 'other.mp4')]) {
      const got = await driver.executeAsyncScript(PAGE_FETCH, mediaAddress(refused), 'bytes=0-');
      assert.equal(got.status, 404, refused);
    }
  });

  it('refuses the result once it is swapped for a link or a FIFO, and the interface answers meanwhile', async () => {
    const driver = app.driver;
    const elsewhere = path.join(dir, 'elsewhere.mp4');
    fs.renameSync(video, elsewhere);  // the very bytes that were served, under a name never admitted
    fs.symlinkSync(elsewhere, video);
    const linked = await driver.executeAsyncScript(PAGE_FETCH, mediaAddress(video), 'bytes=0-');
    assert.equal(linked.status, 404);

    fs.rmSync(video);
    execFileSync('mkfifo', [video]);
    // Opening a FIFO that nobody writes waits for a writer: the page asks for it and, without
    // waiting, makes a call the main thread answers.
    const got = await driver.executeAsyncScript(`
      const [url] = arguments, done = arguments[arguments.length - 1];
      const within = (promise) => Promise.race([promise, new Promise((r) => setTimeout(() => r('no answer in 5 s'), 5000))]);
      Promise.all([
        within(fetch(url).then((r) => r.status, (e) => String(e))),
        within(window.__PELKIN_SHELL__.invoke('app_info').then((v) => v.name, (e) => String(e))),
      ]).then(([media, call]) => done({ media, call }));
    `, mediaAddress(video));
    assert.deepEqual(got, { media: 404, call: 'Pelkin' });
  });

  it('a cancelled pipeline is no longer polled, and the local run after it shows only its own progress', async () => {
    const shownPercent = () => script(`return document.querySelector('.dh-progress__percent')?.textContent ?? null`);
    await scriptRoute('/pipeline/status', [
      { json: { status: 'running', global_progress: 5, current_stage: 'cloud_synthesis', message: 'cloud 5%' } },
    ]);
    const rendering = { json: { status: 'processing', progress: 0.4, message: '生成中 40%' } };
    await scriptRoute('/generate/status', [rendering, rendering, rendering, rendering, { json: {
      status: 'completed', progress: 1, video_path: '/tmp/pelkin-stand-in/video.mp4', duration: 3, resolution: '512',
      model_used: 'musetalk', processing_time: 4,
    } }]);

    await waitFor('the cloud run to start', () => clickText('.dh-generate button', '启动云端管线'));
    await waitFor('the cloud run at 5%', async () => (await shownPercent()) === '5%', { timeoutMs: 20000, intervalMs: 100 });
    assert.ok(await clickText('.dh-generate button', '取消'));
    await waitFor('the cancel', () => script(
      `return [...document.querySelectorAll('.dh-log__line')].some((l) => l.textContent.endsWith('管线任务已取消'))`,
    ), { timeoutMs: 10000, intervalMs: 100 });
    const polledAtCancel = (await requestsTo('/pipeline/status')).length;
    assert.equal((await requestsTo('/pipeline/cancel')).length, 1);

    assert.ok(await clickText('.dh-mode', '本地推理'));
    await waitFor('the local run to start', () => clickText('.dh-generate button', '生成数字人视频'), { timeoutMs: 10000 });
    await waitFor('the local run at 40%', async () => (await shownPercent()) === '40%', { timeoutMs: 20000, intervalMs: 100 });
    // Through the scripted polls at 40% the cloud task, polled once a second before its cancel, moves nothing.
    const seen = new Set();
    await waitFor('the local run to end', async () => {
      const percent = await shownPercent();
      if (percent !== null) seen.add(percent);
      return percent === null;
    }, { timeoutMs: 20000, intervalMs: 100 });
    assert.deepEqual([...seen], ['40%']);
    await waitFor('the local result', () => script(`return document.querySelector('.dh-result .dh-section__title')?.textContent === '生成成功'`));
    const log = await script(`return [...document.querySelectorAll('.dh-log__line')].map((l) => l.textContent).join('\\n')`);
    assert.doesNotMatch(log, /cloud 5%|管线/);
    assert.ok((await requestsTo('/generate/status')).length >= 5);
    assert.ok((await requestsTo('/pipeline/status')).length <= polledAtCancel + 1, 'at most the poll in flight at the cancel');
  });
});
