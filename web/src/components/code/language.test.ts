import { describe, expect, it } from 'vitest';
import { getLanguage } from './language';

describe('getLanguage', () => {
  it.each([
    ['index.ts', 'typescript'],
    ['App.TSX', 'typescript'],
    ['main.js', 'javascript'],
    ['view.jsx', 'javascript'],
    ['package.json', 'json'],
    ['a.css', 'css'],
    ['a.scss', 'scss'],
    ['a.sass', 'sass'],
    ['index.html', 'html'],
    ['README.md', 'markdown'],
    ['app.py', 'python'],
    ['lib.rs', 'rust'],
    ['main.go', 'go'],
    ['Main.java', 'java'],
    ['x.c', 'c'],
    ['x.h', 'c'],
    ['x.cpp', 'cpp'],
    ['run.sh', 'shell'],
    ['run.bash', 'shell'],
    ['ci.yml', 'yaml'],
    ['ci.yaml', 'yaml'],
    ['Cargo.toml', 'toml'],
    ['q.sql', 'sql'],
    ['a.xml', 'xml'],
    ['logo.svg', 'xml'],
    ['archive.tar.gz', 'plaintext'],
    ['Makefile', 'plaintext'],
    // A name without a dot is taken whole.
    ['ts', 'typescript'],
    ['.py', 'python'],
    ['notes.', 'plaintext'],
    ['constructor', 'plaintext'],
  ])('%s is %s', (name, language) => expect(getLanguage(name)).toBe(language));
});
