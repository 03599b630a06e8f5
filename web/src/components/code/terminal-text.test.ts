import { describe, expect, it } from 'vitest';
import { DEMO_FILES } from './demo-files';
import { addNode, setContent } from './file-tree';
import { runCommand, runFile } from './terminal-text';

const NOW = new Date(2026, 0, 2, 3, 4, 5);
const lines = (line: string, tree = DEMO_FILES) => {
  const result = runCommand(line, tree, NOW);
  return 'lines' in result ? result.lines : 'clear';
};
const red = (text: string) => `\x1b[31m${text}\x1b[0m`;

describe('runCommand', () => {
  it.each([
    ['ls', ['src/         package.json    README.md']],
    ['echo  hello   world', ['hello world']],
    ['echo', ['']],
    ['node -v', ['v20.11.0']],
    ['node', ['Welcome to Node.js v20.11.0']],
    ['npm -v', ['10.2.4']],
    ['npm install', ['Usage: npm <command>']],
    ['git status', ['On branch master', 'nothing to commit, working tree clean']],
    ['git push', ['Usage: git <command>']],
    ['date', [NOW.toString()]],
    ['cat', [red('cat: missing file operand')]],
    ['cat nope.ts', [red('cat: nope.ts: No such file')]],
    ['cat src', [red('cat: src: No such file')]],
    ['rm -rf /', [red('command not found: rm')]],
    ['clear', 'clear'],
  ])('%s', (line, expected) => expect(lines(line)).toEqual(expected));

  it('prints help as its table', () => {
    const help = lines('help');
    expect(help[0]).toBe('Available commands:');
    expect(help).toContain('  cat <file>  - Show file content');
    expect(help).toHaveLength(9);
  });

  it('git log names the commit in yellow and dates it today', () => {
    expect(lines('git log')).toEqual([
      '\x1b[33mcommit 08f14a1\x1b[0m',
      'Author: Pelkin <dev@pelkin.app>',
      `Date:   ${NOW.toLocaleDateString()}`,
      '',
      '    feat: code editor',
    ]);
  });

  it('cat reads the current tree by path, then under src/, line by line', () => {
    expect(lines('cat README.md')[0]).toBe('# Pelkin 内置代码编辑器');
    expect(lines('cat README.md').at(-1)).toBe('点击左侧文件树中的文件即可打开编辑。');
    expect(lines('cat utils.ts')[0]).toBe('// 常用工具函数');
    const saved = setContent(DEMO_FILES, 'src/index.ts', 'a\nb');
    expect(lines('cat index.ts', saved)).toEqual(['a', 'b']);
    const added = addNode(DEMO_FILES, null, 'empty.txt', 'file');
    if ('error' in added) throw new Error(added.error);
    expect(lines('cat empty.txt', added.tree)).toEqual([]);
  });
});

describe('runFile', () => {
  const index = DEMO_FILES[0].children![0].content!;
  it.each([
    ['the sample module', 'typescript', index, ['Pelkin v0.2.0', 'listFeatures(']],
    ['quoted texts', 'javascript', `console.log('a'); console.log("b c")`, ['a', 'b c']],
    ['other placeholders as written', 'typescript', 'console.log(`${x} and ${config.version}`)', ['${x} and 0.2.0']],
    ['a bare expression, trimmed', 'javascript', 'console.log(  1 + 2  )', ['1 + 2']],
    ['nothing logged', 'typescript', 'const a = 1;', ['(no output)']],
    ['empty parentheses', 'javascript', 'console.log()', ['(no output)']],
    ['empty parentheses, then a call', 'javascript', 'console.log()console.log(1)', ['1']],
    ['a call never closed', 'typescript', "console.log('a'); console.log(b", ['a']],
    ['a call inside an unclosed one ends it', 'javascript', 'console.log(a console.log(b) c', ['a console.log(b']],
    ['an argument over lines', 'javascript', "console.log(\n  'x'\n)", ['x']],
    ['valid JSON', 'json', '{"a": 1}', ['\x1b[32m✓ Valid JSON\x1b[0m']],
    ['markdown', 'markdown', '# x', ['(cannot execute markdown files)']],
  ])('%s', (_, language, text, expected) => expect(runFile(language, text)).toEqual(expected));

  it('reads a large file of calls that are never closed in one pass', () => {
    // 1.4 million characters: a scan from every call to the end would take minutes.
    const text = 'console.log(a '.repeat(100_000);
    expect(runFile('javascript', text)).toEqual(['(no output)']);
    expect(runFile('javascript', `console.log(1)${text}`)).toEqual(['1']);
  });

  it('reports the parser message for broken JSON', () => {
    const [line] = runFile('json', '{"a": 1');
    expect(line).toMatch(/^\x1b\[31m✗ Invalid JSON: .+\x1b\[0m$/);
  });
});
