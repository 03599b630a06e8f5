// The simulated terminal's texts: colours, banner, prompt, and what each command prints.
import { textOf } from '../../lib/failure-text';
import { findNode, type FileNode } from './file-tree';

const ansi = (code: number) => (text: string) => `\x1b[${code}m${text}\x1b[0m`;
export const red = ansi(31);
export const green = ansi(32);
export const yellow = ansi(33);
export const cyan = ansi(36);

export const PROMPT = `${cyan('pelkin>')} `;
export const BANNER = [cyan('Pelkin Terminal v1.0.0'), 'Type "help" for available commands', ''];

const HELP = [
  'Available commands:',
  '  help        - Show this help',
  '  ls          - List files',
  '  cat <file>  - Show file content',
  '  echo <text> - Print text',
  '  clear       - Clear terminal',
  '  date        - Show current date',
  '  node -v     - Node version (simulated)',
  '  npm -v      - NPM version (simulated)',
];

// What a command line does: lines to print, or clearing the screen.
export type CommandResult = { lines: string[] } | { clear: true };

function cat(tree: readonly FileNode[], name: string | undefined): string[] {
  if (name === undefined) return [red('cat: missing file operand')];
  const node = findNode(tree, name) ?? findNode(tree, `src/${name}`);
  if (node?.content === undefined) return [red(`cat: ${name}: No such file`)];
  return node.content === '' ? [] : node.content.replace(/\n$/, '').split('\n');
}

function git(sub: string | undefined, now: Date): string[] {
  if (sub === 'status') return ['On branch master', 'nothing to commit, working tree clean'];
  if (sub === 'log') {
    return [yellow('commit 08f14a1'), 'Author: Pelkin <dev@pelkin.app>', `Date:   ${now.toLocaleDateString()}`, '', '    feat: code editor'];
  }
  return ['Usage: git <command>'];
}

// Runs one trimmed, non-empty command line against the current tree.
export function runCommand(line: string, tree: readonly FileNode[], now: Date): CommandResult {
  const [command, ...args] = line.split(/\s+/);
  switch (command) {
    case 'help':
      return { lines: HELP };
    case 'ls':
      return { lines: ['src/         package.json    README.md'] };
    case 'cat':
      return { lines: cat(tree, args[0]) };
    case 'echo':
      return { lines: [args.join(' ')] };
    case 'clear':
      return { clear: true };
    case 'date':
      return { lines: [now.toString()] };
    case 'node':
      return { lines: [args[0] === '-v' ? 'v20.11.0' : 'Welcome to Node.js v20.11.0'] };
    case 'npm':
      return { lines: [args[0] === '-v' ? '10.2.4' : 'Usage: npm <command>'] };
    case 'git':
      return { lines: git(args[0], now) };
    default:
      return { lines: [red(`command not found: ${command}`)] };
  }
}

function printedValue(expression: string): string {
  if (expression.length >= 2 && expression.startsWith('`') && expression.endsWith('`')) {
    return expression.slice(1, -1).replace(/\$\{([^}]*)\}/g, (whole, inner: string) =>
      inner.includes('config.name') ? 'Pelkin' : inner.includes('config.version') ? '0.2.0' : whole,
    );
  }
  if (expression.startsWith("'") || expression.startsWith('"')) return expression.slice(1, -1);
  return expression;
}

const LOG_CALL = 'console.log(';

// What each "console.log(" holds up to the first ")" after it, in order, when that is not empty.
// One pass: a regular expression would rescan the rest of the text from every call that is never
// closed, which is quadratic in the text's length.
export function loggedExpressions(text: string): string[] {
  const found: string[] = [];
  for (let call = text.indexOf(LOG_CALL); call >= 0; ) {
    const start = call + LOG_CALL.length;
    const end = text.indexOf(')', start);
    // Without a ")" here, no later call has one either.
    if (end < 0) break;
    if (end > start) found.push(text.slice(start, end));
    call = text.indexOf(LOG_CALL, end + 1);
  }
  return found;
}

// What running a file prints between its header and the closing prompt.
export function runFile(language: string, text: string): string[] {
  if (language === 'typescript' || language === 'javascript') {
    const printed = loggedExpressions(text).map((expression) => printedValue(expression.trim()));
    return printed.length > 0 ? printed : ['(no output)'];
  }
  if (language === 'json') {
    try {
      JSON.parse(text);
      return [green('✓ Valid JSON')];
    } catch (err) {
      return [red(`✗ Invalid JSON: ${textOf(err)}`)];
    }
  }
  return [`(cannot execute ${language} files)`];
}

export const runHeader = (name: string) => ['', green(`▶ Running ${name}...`), ''];
