// Fails when an import of the page runs against its layout: lib <- components <- the shell (App,
// main and app/). lib imports only lib; a component folder imports lib, itself and the shared
// primitives (components/ui, components/icons), never another view nor the shell; ui and icons
// import no view. Run before every page build.
//   node tools/check-layout.mjs [src]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SHARED = new Set(['ui', 'icons']);
const SOURCE = /\.(ts|tsx)$/;
// Static imports and exports, `import type`, and dynamic import() of a relative module.
const IMPORT = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)(['"])(\.{1,2}\/[^'"]*)\1/gm;

// Where a file of src/ sits: "lib", "components/<folder>", or "shell".
function placeOf(relative) {
  const [top, folder] = relative.split('/');
  if (top === 'lib') return 'lib';
  if (top === 'components' && folder && relative.split('/').length > 2) return `components/${folder}`;
  return 'shell';
}

function allowed(from, to) {
  if (from === to || from === 'shell') return true;
  if (to === 'shell') return false;
  if (from === 'lib') return to === 'lib';
  if (to === 'lib') return true;
  // Both are component folders: only the shared primitives are open to the others.
  return SHARED.has(to.slice('components/'.length));
}

function* sources(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(full);
    else if (SOURCE.test(entry.name)) yield full;
  }
}

export function layoutFaults(src) {
  const faults = [];
  for (const file of sources(src)) {
    const from = placeOf(path.relative(src, file).split(path.sep).join('/'));
    const text = fs.readFileSync(file, 'utf8');
    for (const match of text.matchAll(IMPORT)) {
      const target = path.relative(src, path.resolve(path.dirname(file), match[2])).split(path.sep).join('/');
      if (target.startsWith('..')) continue;  // outside src: the client package, the build's own files
      const to = placeOf(target);
      if (!allowed(from, to)) faults.push(`${path.relative(src, file)}: imports ${match[2]} (${from} may not use ${to})`);
    }
  }
  return faults;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '../src'));
  const faults = layoutFaults(src);
  for (const fault of faults) console.error(`layout: ${fault}`);
  process.exit(faults.length ? 1 : 0);
}
