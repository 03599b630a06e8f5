import { describe, expect, it } from 'vitest';
import { findNode } from './file-tree';
import { activeTabOf, START_WORKSPACE, workspaceStep, type Workspace, type WorkspaceAction } from './workspace';

const steps = (actions: WorkspaceAction[], from: Workspace = START_WORKSPACE) => actions.reduce(workspaceStep, from);
const node = (path: string) => findNode(START_WORKSPACE.tree, path)!;
const open = (...paths: string[]): WorkspaceAction[] => paths.map((path) => ({ type: 'open', node: node(path) }));
const view = (w: Workspace) => ({ tabs: w.tabs.map((t) => t.path), active: w.active, highlighted: w.highlighted });

describe('closing and removing', () => {
  // Three tabs open, utils.ts last opened and so active and marked in the tree.
  const three = open('src/index.ts', 'package.json', 'src/utils.ts');

  it.each<[string, WorkspaceAction[], ReturnType<typeof view>]>([
    [
      'closing the active tab activates the last one left and unmarks the row',
      [{ type: 'close', path: 'src/utils.ts' }],
      { tabs: ['src/index.ts', 'package.json'], active: 'package.json', highlighted: null },
    ],
    [
      'closing a tab behind keeps the active one and its mark',
      [{ type: 'close', path: 'src/index.ts' }],
      { tabs: ['package.json', 'src/utils.ts'], active: 'src/utils.ts', highlighted: 'src/utils.ts' },
    ],
    [
      'closing the marked tab after another was activated from its tab keeps that one',
      [{ type: 'activate', path: 'package.json' }, { type: 'close', path: 'src/utils.ts' }],
      { tabs: ['src/index.ts', 'package.json'], active: 'package.json', highlighted: 'package.json' },
    ],
    [
      'closing every tab leaves none active',
      [{ type: 'close', path: 'src/utils.ts' }, { type: 'close', path: 'package.json' }, { type: 'close', path: 'src/index.ts' }],
      { tabs: [], active: null, highlighted: null },
    ],
    [
      'removing the active file closes its tab and leaves none active',
      [{ type: 'remove', path: 'src/utils.ts' }],
      { tabs: ['src/index.ts', 'package.json'], active: null, highlighted: null },
    ],
    [
      'removing a file open behind closes only its tab',
      [{ type: 'remove', path: 'package.json' }],
      { tabs: ['src/index.ts', 'src/utils.ts'], active: 'src/utils.ts', highlighted: 'src/utils.ts' },
    ],
  ])('%s', (_, actions, expected) => {
    expect(view(steps([...three, ...actions]))).toEqual(expected);
  });

  it('removing takes the file out of the tree, and a file not open touches no tab', () => {
    const removed = steps([...open('src/index.ts'), { type: 'remove', path: 'README.md' }]);
    expect(findNode(removed.tree, 'README.md')).toBeUndefined();
    expect(view(removed)).toEqual({ tabs: ['src/index.ts'], active: 'src/index.ts', highlighted: 'src/index.ts' });
  });
});

describe('editing and saving', () => {
  it('an edit marks the tab until saved; the file takes the text only then, and a reopened tab starts from it', () => {
    const edited = steps([...open('src/index.ts'), { type: 'edit', path: 'src/index.ts', text: 'x' }]);
    expect(activeTabOf(edited)).toMatchObject({ content: 'x', dirty: true });
    expect(findNode(edited.tree, 'src/index.ts')?.content).toBe(node('src/index.ts').content);

    const saved = workspaceStep(edited, { type: 'save', path: 'src/index.ts' });
    expect(activeTabOf(saved)).toMatchObject({ content: 'x', dirty: false });
    expect(findNode(saved.tree, 'src/index.ts')?.content).toBe('x');

    const closed = workspaceStep(saved, { type: 'close', path: 'src/index.ts' });
    const reopened = workspaceStep(closed, { type: 'open', node: findNode(closed.tree, 'src/index.ts')! });
    expect(activeTabOf(reopened)).toMatchObject({ content: 'x', dirty: false });
  });

  it('editing back to the saved text clears the mark; opening an open file adds no tab', () => {
    const text = node('src/index.ts').content!;
    const back = steps([
      ...open('src/index.ts'),
      { type: 'edit', path: 'src/index.ts', text: `${text}z` },
      { type: 'edit', path: 'src/index.ts', text },
      ...open('src/index.ts'),
    ]);
    expect(back.tabs).toHaveLength(1);
    expect(activeTabOf(back)?.dirty).toBe(false);
  });

  it('saving a path with no tab changes nothing', () => {
    const w = steps(open('src/index.ts'));
    expect(workspaceStep(w, { type: 'save', path: 'README.md' })).toBe(w);
  });
});

describe('naming a new entry', () => {
  const naming = (parent: string | null, folder: boolean, text: string): WorkspaceAction[] => [
    { type: 'start-naming', parent, folder },
    { type: 'name-text', text },
    { type: 'confirm-name' },
  ];

  it.each<[string, WorkspaceAction[], string | null, string | null]>([
    ['a file in a folder', naming('src', false, ' Makefile '), 'src/Makefile', null],
    ['a folder at the top', naming(null, true, 'docs'), 'docs', null],
    ['a name already used there', naming('src', false, 'utils.ts'), null, '"utils.ts" 已存在'],
    ['a name with a slash', naming(null, false, 'a/b'), null, '名称不能包含 "/"'],
  ])('%s', (_, actions, added, error) => {
    const after = steps(actions);
    if (added) {
      expect(findNode(after.tree, added)).toBeDefined();
      expect(after.nameField).toBeNull();
    } else {
      expect(after.tree).toBe(START_WORKSPACE.tree);
      expect(after.nameField).toMatchObject({ error });
    }
  });

  it('a new entry opens its folder, which stays open when closed before', () => {
    const closed = steps([{ type: 'toggle-folder', path: 'src' }]);
    expect(closed.expanded.has('src')).toBe(false);
    expect(steps(naming('src', true, 'lib'), closed).expanded.has('src')).toBe(true);
    expect(steps(naming(null, false, 'a.ts'), closed).expanded).toBe(closed.expanded);
  });

  it('typing clears a refusal; a blank name or Escape closes the field; a second confirm after closing changes nothing', () => {
    const refused = steps(naming('src', false, 'utils.ts'));
    expect(workspaceStep(refused, { type: 'name-text', text: 'utils.tsx' }).nameField).toMatchObject({ text: 'utils.tsx', error: null });
    expect(steps(naming('src', false, '   ')).nameField).toBeNull();
    expect(workspaceStep(refused, { type: 'cancel-name' }).nameField).toBeNull();

    const done = steps(naming('src', false, 'a.ts'));
    expect(workspaceStep(done, { type: 'confirm-name' })).toBe(done);
  });
});
