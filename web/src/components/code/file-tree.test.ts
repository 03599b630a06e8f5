import { describe, expect, it } from 'vitest';
import { DEMO_FILES } from './demo-files';
import { addNode, findNode, removeNode, setContent, sortNodes, type FileNode } from './file-tree';

const file = (name: string): FileNode => ({ name, path: name, type: 'file', content: '' });
const folder = (name: string): FileNode => ({ name, path: name, type: 'folder', children: [] });
const names = (nodes: readonly FileNode[]) => nodes.map((n) => n.name);

describe('sortNodes', () => {
  it.each([
    ['folders before files', [file('a.ts'), folder('z')], ['z', 'a.ts']],
    ['names by collation, not code unit', [file('b.md'), file('README.md'), file('a.ts')], ['a.ts', 'b.md', 'README.md']],
    ['both groups sorted', [file('y'), folder('b'), file('x'), folder('a')], ['a', 'b', 'x', 'y']],
  ])('%s', (_, nodes, expected) => expect(names(sortNodes(nodes))).toEqual(expected));
});

describe('addNode', () => {
  it('puts a file at the top level after the folders, with its path and language', () => {
    const added = addNode(DEMO_FILES, null, 'app.py', 'file');
    if ('error' in added) throw new Error(added.error);
    expect(names(added.tree)).toEqual(['src', 'app.py', 'package.json', 'README.md']);
    expect(added.node).toEqual({ name: 'app.py', path: 'app.py', type: 'file', content: '', language: 'python' });
  });

  it('nests under a folder, sorted there, leaving the original tree alone', () => {
    const added = addNode(DEMO_FILES, 'src', 'Makefile', 'file');
    if ('error' in added) throw new Error(added.error);
    expect(findNode(added.tree, 'src/Makefile')).toMatchObject({ language: 'plaintext' });
    expect(names(findNode(added.tree, 'src')!.children!)).toEqual(['index.ts', 'Makefile', 'utils.ts']);
    expect(findNode(DEMO_FILES, 'src/Makefile')).toBeUndefined();
    const nested = addNode(added.tree, 'src', 'lib', 'folder');
    if ('error' in nested) throw new Error(nested.error);
    expect(names(findNode(nested.tree, 'src')!.children!)).toEqual(['lib', 'index.ts', 'Makefile', 'utils.ts']);
  });

  it.each([
    ['a name used at that level', 'src', 'index.ts', '"index.ts" 已存在'],
    ['a folder of the same name', null, 'src', '"src" 已存在'],
    ['a name with a slash', null, 'src/index.ts', '名称不能包含 "/"'],
  ])('refuses %s', (_, parent, name, error) => {
    expect(addNode(DEMO_FILES, parent, name, 'file')).toEqual({ error });
  });
});

describe('tree edits', () => {
  it('removes only the named node and sets content without touching siblings', () => {
    const withTsx = addNode(DEMO_FILES, 'src', 'utils.tsx', 'file');
    if ('error' in withTsx) throw new Error(withTsx.error);
    const removed = removeNode(withTsx.tree, 'src/utils.ts');
    expect(names(findNode(removed, 'src')!.children!)).toEqual(['index.ts', 'utils.tsx']);
    const saved = setContent(removed, 'src/utils.tsx', 'x');
    expect(findNode(saved, 'src/utils.tsx')?.content).toBe('x');
    expect(findNode(saved, 'src/index.ts')).toBe(findNode(DEMO_FILES, 'src/index.ts'));
  });
});
