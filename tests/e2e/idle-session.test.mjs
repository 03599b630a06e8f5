// A session with a quiet spell: once no page call has come for 10 s, WebKit ends the script
// context it reads the pages' messages in, and with it a JavaScriptCore VM of the program's
// process. The program stays up through that and answers the next call, and a sanitized build
// reports nothing on the way (the harness fails the test on a report when it stops the program).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { launchPelkin, waitFor } from '../harness/desktop.mjs';

const QUIET_MS = 13000;

describe('a session with a quiet spell', () => {
  it('keeps the program up and answering after the pages have made no call for a while', async () => {
    const app = await launchPelkin();
    try {
      await app.useWindow('login');
      await waitFor('login page', () => app.driver.executeScript('return document.getElementById("root")?.childElementCount > 0'));
      await new Promise((r) => setTimeout(r, QUIET_MS));
      assert.ok(app.alive(), `the program ended in the quiet spell: ${app.stderr()}`);
      assert.equal((await app.invoke('app_info')).ok, true);
    } finally {
      await app.stop();
    }
  });
});
