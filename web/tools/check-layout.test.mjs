// @vitest-environment node
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { layoutFaults } from './check-layout.mjs';

// The page every case adds one file to.
const PAGE = {
  'App.tsx': 'export const App = 1;',
  'lib/a.ts': 'export const a = 1;',
  'components/chat/ChatView.tsx': 'export const ChatView = 1;',
  'components/chat/chat.css': '',
  'components/ui/Spinner.tsx': 'export const Spinner = 1;',
  'components/image-gen/parts/one.ts': 'export const one = 1;',
};

const roots = [];
afterAll(() => roots.forEach((root) => fs.rmSync(root, { recursive: true, force: true })));

// The faults of the page with `files` added, each without the file's name in front.
async function faultsWith(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'layout-'));
  roots.push(root);
  for (const [name, text] of Object.entries({ ...PAGE, ...files })) {
    const file = path.join(root, 'src', name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
  }
  return (await layoutFaults(path.join(root, 'src'))).map((fault) => fault.replace(/^[^:]+: /, ''));
}

const VIEW = 'components/image-gen/Panel.tsx';
const ACROSS = '(components/image-gen may not use components/chat)';

describe('import layout', () => {
  it('lets every form through where the layout allows it', async () => {
    const files = {
      [VIEW]: [
        "import { a } from '../../lib/a';",
        "import { Spinner } from '../ui/Spinner';",
        "export const parts = import.meta.glob(['./parts/*.ts', '/src/lib/*.ts']);",
        'export const part = (name: string) => import(`./parts/${name}.ts`);',
      ].join('\n'),
      'app/views.tsx': 'export const chat = () => import(`../components/chat/ChatView`);',
    };
    expect(await faultsWith(files)).toEqual([]);
  });

  it.each([
    ['a static import', VIEW, "import { ChatView } from '../chat/ChatView';", [`imports ../chat/ChatView ${ACROSS}`]],
    ['a type-only import', VIEW, "import type { ChatView } from '../chat/ChatView';", [`imports ../chat/ChatView ${ACROSS}`]],
    ['a type of an import()', VIEW, "type View = typeof import('../chat/ChatView');", [`imports ../chat/ChatView ${ACROSS}`]],
    ["another view's style sheet", VIEW, "import '../chat/chat.css';", [`imports ../chat/chat.css ${ACROSS}`]],
    ['import() of a template', VIEW, 'const view = import(`../chat/ChatView`);', [`imports ../chat/ChatView ${ACROSS}`]],
    ['import() of a template with a placeholder', VIEW, 'const view = (n: string) => import(`../chat/${n}.tsx`);',
      [`imports import(\`../chat/\${n}.tsx\`) ${ACROSS}`]],
    ['a glob matching another view among allowed files', VIEW, "const all = import.meta.glob('../*/*.tsx');",
      [`imports import.meta.glob('../*/*.tsx') ${ACROSS}`]],
    ['a glob from the root', VIEW, "const all = import.meta.glob('/src/components/chat/*.tsx');",
      [`imports import.meta.glob('/src/components/chat/*.tsx') ${ACROSS}`]],
    ['a glob whose negation takes the other view out', VIEW, "const all = import.meta.glob(['../*/*.tsx', '!../chat/**']);", []],
    ['lib importing a primitive', 'lib/b.ts', "import { Spinner } from '../components/ui/Spinner';",
      ['imports ../components/ui/Spinner (lib may not use components/ui)']],
    ['a view importing the shell', VIEW, "import { App } from '../../App';", ['imports ../../App (components/image-gen may not use shell)']],
    ['a primitive importing a view', 'components/ui/Menu.tsx', "import { ChatView } from '../chat/ChatView';",
      ['imports ../chat/ChatView (components/ui may not use components/chat)']],
  ])('catches %s', async (_name, file, text, faults) => {
    expect(await faultsWith({ [file]: text })).toEqual(faults);
  });

  it.each([
    ['a module that is not there', "const gone = import('./missing');", ['imports ./missing, which resolves to no file']],
    ['a template matching no file', 'const gone = (n: string) => import(`./none/${n}.ts`);', ['imports import(`./none/${n}.ts`), which matches no file']],
    ['import() of a name', 'const name = "../chat/ChatView"; const view = import(name);',
      ['imports import(name), which the layout check cannot follow: name the module, or a pattern of its files']],
    ['a template that does not start at the file', 'const view = (base: string) => import(`${base}/ChatView.tsx`);',
      ['imports import(`${base}/ChatView.tsx`), which the layout check cannot follow: name the module, or a pattern of its files']],
    ['a glob of a name', 'const pattern = "../chat/*.tsx"; const all = import.meta.glob(pattern);',
      ['imports import.meta.glob(pattern), which the layout check cannot follow: name the module, or a pattern of its files']],
  ])('says so for %s', async (_name, text, faults) => {
    expect(await faultsWith({ [VIEW]: text })).toEqual(faults);
  });
});
