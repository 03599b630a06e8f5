// Fails when an import of the page runs against its layout: lib <- components <- the shell (App,
// main and app/). lib imports only lib; a component folder imports lib, itself and the shared
// primitives (components/ui, components/icons), never another view nor the shell; ui and icons
// import no view. Run before every page build.
//
// dependency-cruiser reads the imports from the TypeScript compiler's syntax tree and resolves
// them, so every form that names a module counts (type-only ones, `typeof import()` and import()
// among them); a relative one that resolves to no file is a fault too. The forms that name a
// pattern are read as Vite reads them and stand for every file the pattern matches:
// import.meta.glob, and import() of a template, whose placeholders stand for any name. An import()
// of any other expression cannot be followed, and is a fault.
//   node tools/check-layout.mjs [src]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { cruise } from 'dependency-cruiser';
import { globSync } from 'tinyglobby';
import ts from 'typescript';

const SHARED = new Set(['ui', 'icons']);
const SOURCE = /\.(ts|tsx)$/;

const posix = (relative) => relative.split(path.sep).join('/');
const isRelative = (spec) => spec.startsWith('./') || spec.startsWith('../');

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

const isMetaGlob = (callee) =>
  ts.isPropertyAccessExpression(callee) &&
  callee.name.text === 'glob' &&
  ts.isMetaProperty(callee.expression) &&
  callee.expression.keywordToken === ts.SyntaxKind.ImportKeyword;

// A glob's patterns: one text or a list of texts, each relative to the file or, from "/", to
// the root; a negated one ("!…") takes files out. Null when Vite could not read them either.
function globPatterns(argument) {
  const texts = argument && ts.isArrayLiteralExpression(argument) ? [...argument.elements] : [argument];
  if (!texts.every((t) => t && ts.isStringLiteralLike(t))) return null;
  const patterns = texts.map((t) => t.text);
  return patterns.every((p) => /^!?(\.{1,2})?\//.test(p)) ? patterns : null;
}

// A template's placeholders stand for any name, as Vite's dynamic-import-vars reads them.
function templatePattern(argument) {
  if (!ts.isTemplateExpression(argument)) return null;
  const pattern = argument.head.text + argument.templateSpans.map((span) => `*${span.literal.text}`).join('');
  return isRelative(pattern) ? [pattern] : null;
}

// The imports of a file that name no module: what each is written as, and its patterns (null
// when they cannot be read).
function patternImports(fileName, text) {
  const found = [];
  const visit = (node) => {
    if (ts.isCallExpression(node)) {
      const [first] = node.arguments;
      if (isMetaGlob(node.expression)) found.push({ written: node.getText(), patterns: globPatterns(first) });
      else if (node.expression.kind === ts.SyntaxKind.ImportKeyword && first && !ts.isStringLiteralLike(first)) {
        found.push({ written: node.getText(), patterns: templatePattern(first) });
      }
    }
    ts.forEachChild(node, visit);
  };
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  visit(ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, kind));
  return found;
}

// The files, from the root, that the patterns of a file in `dir` match.
function matchedFiles(patterns, dir, root) {
  const fromRoot = patterns.map((pattern) => {
    const negated = pattern.startsWith('!') ? '!' : '';
    const bare = pattern.slice(negated.length);
    return negated + posix(path.relative(root, bare.startsWith('/') ? path.join(root, bare) : path.resolve(dir, bare)));
  });
  return globSync(fromRoot, { cwd: root, expandDirectories: false, ignore: ['**/node_modules/**'] });
}

export async function layoutFaults(src) {
  const root = path.dirname(src);
  const top = path.basename(src);
  // A path from the root as a path of src/, or null outside it (the client package, the build's
  // own files).
  const inSrc = (fromRoot) => {
    const relative = path.relative(src, path.resolve(root, fromRoot));
    return relative.startsWith('..') ? null : posix(relative);
  };
  const { output } = await cruise([top], {
    baseDir: root,
    parser: 'tsc',
    tsPreCompilationDeps: true,
    doNotFollow: { path: `^(?!${top}/)` },
  });

  // A set: one fault per import, however many of its forms or matched files show it.
  const faults = new Set();
  const judge = (file, written, target) => {
    const from = placeOf(file);
    const to = placeOf(target);
    if (!allowed(from, to)) faults.add(`${file}: imports ${written} (${from} may not use ${to})`);
  };

  for (const module of output.modules) {
    const file = inSrc(module.source);
    if (!file || !SOURCE.test(file)) continue;
    for (const dependency of module.dependencies) {
      if (dependency.couldNotResolve) {
        if (isRelative(dependency.module)) faults.add(`${file}: imports ${dependency.module}, which resolves to no file`);
        continue;
      }
      const target = inSrc(dependency.resolved);
      if (target) judge(file, dependency.module, target);
    }
    const fileName = path.join(root, module.source);
    for (const { written, patterns } of patternImports(fileName, fs.readFileSync(fileName, 'utf8'))) {
      if (!patterns) {
        faults.add(`${file}: imports ${written}, which the layout check cannot follow: name the module, or a pattern of its files`);
        continue;
      }
      const targets = matchedFiles(patterns, path.dirname(fileName), root);
      if (targets.length === 0) faults.add(`${file}: imports ${written}, which matches no file`);
      for (const target of targets.map(inSrc)) if (target) judge(file, written, target);
    }
  }
  return [...faults];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '../src'));
  const faults = await layoutFaults(src);
  for (const fault of faults) console.error(`layout: ${fault}`);
  process.exit(faults.length ? 1 : 0);
}
