// The native replies carry exactly the keys of the page's record types, read from the page's
// commands module, through the real bridge.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import ts from 'typescript';
import { launchPelkin, repoRoot } from '../harness/desktop.mjs';

// The module's type imports vanish in the transpiled text, leaving the key lists.
async function recordKeys() {
  const source = fs.readFileSync(path.join(repoRoot, 'web/src/lib/commands.ts'), 'utf8');
  const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } });
  return (await import(`data:text/javascript,${encodeURIComponent(outputText)}`)).RECORD_KEYS;
}

describe('native records and the page types', { timeout: 180000 }, () => {
  let app;
  let keys;
  before(async () => {
    keys = await recordKeys();
    app = await launchPelkin();
    await app.useWindow('main');
  });
  after(async () => app?.stop());

  const value = async (cmd, args) => {
    const reply = await app.invoke(cmd, args);
    assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
    return reply.value;
  };

  it('app_info, a saved host and its status have the keys the page reads', async () => {
    assert.deepEqual(Object.keys(await value('app_info')).sort(), [...keys.AppInfo].sort());

    const host = { id: 'h-keys', name: 'n', host: '127.0.0.1', port: 22, username: 'u', auth_type: 'password', password: 'p' };
    await value('ssh_save_host', { host });
    const hosts = await value('ssh_list_hosts');
    assert.equal(hosts.length, 1);
    assert.deepEqual(Object.keys(hosts[0]).sort(), [...keys.SshHost].sort());

    const statuses = await value('ssh_all_status');
    for (const status of statuses) assert.deepEqual(Object.keys(status).sort(), [...keys.HostStatus].sort());
  });
});
