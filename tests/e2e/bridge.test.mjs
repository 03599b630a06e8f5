// The command bridge of the real program: answers reach the page as the JSON text the native side wrote.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';

let app;
before(async () => {
  app = await launchPelkin();
  await app.useWindow('login');
  await waitFor('login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
});
after(async () => app?.stop());

describe('command bridge', () => {
  it('answers app_info with its keys in field order', async () => {
    assert.deepEqual(await app.invokeText('app_info'), {
      ok: true,
      text: '{"name":"Pelkin","version":"0.4.0","platform":"linux","is_desktop":true}',
    });
  });
});
