// The editor's and the terminal's looks: the "pelkin-dark" theme, editor options, terminal colours.
import type { editor } from 'monaco-editor/esm/vs/editor/editor.api.js';
import type { ITerminalOptions } from '@xterm/xterm';

export const THEME_NAME = 'pelkin-dark';
const FONT = "'SF Mono', 'JetBrains Mono', 'Fira Code', Consolas, monospace";

export const PELKIN_DARK: editor.IStandaloneThemeData = {
  base: 'vs-dark',
  inherit: true,
  rules: [
    { token: 'comment', foreground: '707087', fontStyle: 'italic' },
    { token: 'keyword', foreground: '5e9eff' },
    { token: 'string', foreground: '50d878' },
    { token: 'number', foreground: 'ff9f0a' },
    { token: 'type', foreground: '64d2ff' },
    { token: 'function', foreground: 'a78bfa' },
    { token: 'variable', foreground: 'e8e8f0' },
  ],
  colors: {
    'editor.background': '#1a1a2e',
    'editor.foreground': '#e8e8f0',
    'editorLineNumber.foreground': '#686890',
    // The empty last line's number, which the editor would otherwise fade below 3:1.
    'editorLineNumber.dimmedForeground': '#686890',
    'editorLineNumber.activeForeground': '#7a7a8e',
    'editor.selectionBackground': '#2d2d50',
    'editor.lineHighlightBackground': '#222238',
    'editorCursor.foreground': '#007AFF',
    'editorIndentGuide.background': '#2a2a40',
    'editorIndentGuide.activeBackground': '#3a3a55',
    'editorGutter.background': '#1a1a2e',
    'editorWidget.background': '#222238',
    'editorWidget.border': '#333350',
    'editorSuggestWidget.background': '#222238',
    'editorSuggestWidget.selectedBackground': '#2d2d50',
    'editorSuggestWidget.highlightForeground': '#5e9eff',
    'scrollbarSlider.background': '#33335080',
    'scrollbarSlider.hoverBackground': '#3a3a60a0',
  },
};

export const EDITOR_OPTIONS: editor.IStandaloneEditorConstructionOptions = {
  fontSize: 14,
  fontFamily: FONT,
  fontLigatures: true,
  minimap: { enabled: true, scale: 1 },
  scrollBeyondLastLine: false,
  automaticLayout: true,
  tabSize: 2,
  wordWrap: 'on',
  smoothScrolling: true,
  cursorBlinking: 'smooth',
  cursorSmoothCaretAnimation: 'on',
  renderWhitespace: 'selection',
  bracketPairColorization: { enabled: true },
  guides: { bracketPairs: true, indentation: true },
  padding: { top: 12, bottom: 12 },
  scrollbar: { verticalScrollbarSize: 8, horizontalScrollbarSize: 8 },
  suggest: { showWords: true, showSnippets: true },
};

export const TERMINAL_OPTIONS: ITerminalOptions = {
  fontFamily: FONT,
  fontSize: 13,
  cursorBlink: true,
  allowProposedApi: true,
  theme: {
    background: '#1a1a2e',
    foreground: '#e8e8f0',
    cursor: '#007AFF',
    selectionBackground: '#2d2d50',
    black: '#1a1a2e',
    red: '#FF453A',
    green: '#30D158',
    yellow: '#FF9F0A',
    blue: '#007AFF',
    magenta: '#FF375F',
    cyan: '#64D2FF',
    white: '#e8e8f0',
    brightBlack: '#3a3a50',
    brightRed: '#FF6961',
    brightGreen: '#50D878',
    brightYellow: '#FFB340',
    brightBlue: '#5e9eff',
    brightMagenta: '#FF6B8B',
    brightCyan: '#8be9fd',
    brightWhite: '#ffffff',
  },
};
