// The login window's destruction at the hand-over with the pointer moving over it and page
// calls in flight from both windows: the program stays up and "main" keeps answering.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { describe, it } from 'node:test';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';
import { startXvfb } from '../harness/xvfb.mjs';

const ROUNDS = 4;
const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'pro' };

// Calls fired from the current window's page and left pending while the window goes away.
const FLOOD = `{
  const shell = window.__PELKIN_SHELL__;
  for (let i = 0; i < 200; i += 1) {
    shell.invoke(i % 2 ? 'app_info' : 'is_main_window_active').catch(() => {});
  }
  shell.invoke('plugin:event|listen', { event: 'login-success', handler: shell.registerHandler(() => {}) }).catch(() => {});
}`;
// What glibc and the sanitizers write when the heap is misused or memory is lost.
const HEAP_FAULT = /malloc|double free|corrupt|Segmentation|AddressSanitizer|LeakSanitizer|runtime error/;

// Pointer motion over the login window's area, in a shell loop of its own until it is ended.
function movePointer(display) {
  const loop = 'while :; do for x in 500 700 900 1100 1300; do xdotool mousemove $x 450; xdotool mousemove $((x+50)) 600; done; done';
  return spawn('sh', ['-c', loop], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore', detached: true });
}

describe('hand-over under pointer motion and pending calls', { timeout: 300000 }, () => {
  it(`survives ${ROUNDS} hand-overs with the pointer moving over login and calls in flight`, async () => {
    const xvfb = await startXvfb();
    try {
      for (let round = 0; round < ROUNDS; round += 1) {
        const app = await launchPelkin({ display: xvfb.display });
        const pointer = movePointer(xvfb.display);
        try {
          await app.useWindow('main');
          await waitFor('main page', () => app.driver.executeScript('return !!window.__PELKIN_SHELL__'));
          await app.driver.executeScript(FLOOD);
          await app.useWindow('login');
          await waitFor('login page', () => app.driver.executeScript(
            'return document.getElementById("root")?.childElementCount > 0'));
          await app.driver.executeScript(
            'localStorage.setItem("pelkin_token", "t"); localStorage.setItem("pelkin_user", arguments[0]);',
            JSON.stringify(USER));
          await app.driver.executeScript(`${FLOOD}
            window.__PELKIN_SHELL__.invoke('transition_to_main', { payload: { token: 't', user: arguments[0] } }).catch(() => {});
            ${FLOOD}`, USER);
          await waitFor('login gone', async () => (await app.driver.getAllWindowHandles()).length === 1,
            { timeoutMs: 20000 });
          await app.useWindow('main');
          await app.driver.executeScript(FLOOD);
          await new Promise((r) => setTimeout(r, 1500));
          assert.ok(app.alive(), `round ${round}: the program ended: ${app.stderr()}`);
          assert.deepEqual(await app.invoke('app_info').then((r) => r.ok), true);
          assert.doesNotMatch(app.stderr(), HEAP_FAULT);
        } finally {
          process.kill(-pointer.pid, 'SIGKILL');
          await app.stop();
        }
        // A sanitized program reports leaks and late misuse only as it ends.
        assert.doesNotMatch(app.stderr(), HEAP_FAULT, `round ${round}`);
      }
    } finally {
      await xvfb.stop();
    }
  });
});
