// The real program's login window under Xvfb: the splash plays, then the sign-in form; a screenshot
// of the form is kept under test-artifacts/ for review; without a GPU nothing keeps animating.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, repoRoot, waitFor } from '../harness/desktop.mjs';

const ARTIFACTS = path.join(repoRoot, 'test-artifacts');
const present = (app, selector) => app.driver.executeScript(`return !!document.querySelector(${JSON.stringify(selector)})`);

// Width and height from a PNG's header chunk.
function pngSize(png) {
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

const hasRenderNode = () => fs.existsSync('/dev/dri') && fs.readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));

describe('login window', { timeout: 120000 }, () => {
  let app;
  before(async () => {
    app = await launchPelkin();
    await app.useWindow('login');
  });
  after(async () => app?.stop());

  it('plays the splash, then shows the sign-in form, kept as a screenshot', async () => {
    await waitFor('the splash', () => present(app, '.pelkin-login-window .splash-screen .splash-canvas'));
    await waitFor('the sign-in form', async () => (await present(app, '.login-card')) && !(await present(app, '.splash-screen')), {
      timeoutMs: 20000,
    });
    // The card slides in; shoot once its entrance is over and two more frames have been drawn.
    await waitFor('the card in place', () =>
      app.driver.executeScript('return document.querySelector(".login-card").getAnimations().length === 0'),
    );
    await app.driver.executeAsyncScript(
      'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
    );
    const texts = await app.driver.executeScript(
      'return [...document.querySelectorAll(".login-tab, .login-submit, .login-quick")].map((e) => e.textContent)',
    );
    assert.deepEqual(texts, ['登录', '注册', '登 录', '免登录直接体验 →']);
    const png = app.captureWindow('login-window', 'Pelkin Login');
    assert.deepEqual(pngSize(png), [420, 600]);
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    fs.writeFileSync(path.join(ARTIFACTS, 'login-window.png'), png);
  });

  // Without a GPU every frame of an animation is painted on the CPU: the drifting discs
  // behind the card kept a core busy for as long as the window was open.
  it('asks for reduced motion where there is no GPU, so nothing keeps animating', { skip: hasRenderNode() }, async () => {
    assert.equal(await app.driver.executeScript('return matchMedia("(prefers-reduced-motion: reduce)").matches'), true);
    const running = await app.driver.executeScript(
      'return document.getAnimations().filter((a) => a.playState === "running").map((a) => a.animationName)',
    );
    assert.deepEqual(running, []);
  });
});
