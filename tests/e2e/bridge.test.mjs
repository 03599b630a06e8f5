// The command bridge of the real program: answers reach the page as the JSON text the native side
// wrote, and arguments JSON cannot carry are refused by the bridge script with a clear text.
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
