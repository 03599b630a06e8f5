// Builds one component fixture (tests/harness/component-fixtures/<name>) into a temporary folder,
// for views that the page shell never shows in the state a test needs.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { REPO_ROOT } from './site.mjs';

export async function buildFixture(name) {
  const outDir = await mkdtemp(join(tmpdir(), `pelkin-fixture-${name}-`));
  await build({
    root: join(REPO_ROOT, 'tests/harness/component-fixtures', name),
    configFile: false,
    logLevel: 'silent',
    esbuild: { jsx: 'automatic' },
    build: { outDir, emptyOutDir: true, modulePreload: false },
  });
  return { root: outDir, remove: () => rm(outDir, { recursive: true, force: true }) };
}
