// The slash commands the chat view offers, the menu's filter and the parsing of a typed command.

export interface SlashCommand {
  cmd: string;
  label: string;
  desc: string;
  icon: string;
}

export const SLASH_COMMANDS: readonly SlashCommand[] = [
  { cmd: 'work', label: '/work', desc: '切换到 Work 模式', icon: '⚡' },
  { cmd: 'image', label: '/image', desc: '切换到图片生成', icon: '🖼' },
  { cmd: 'canvas', label: '/canvas', desc: '切换到自由画布', icon: '🎨' },
  { cmd: 'code', label: '/code', desc: '切换到代码编辑器', icon: '</>' },
  { cmd: 'new', label: '/new', desc: '新建对话', icon: '✨' },
  { cmd: 'clear', label: '/clear', desc: '清空当前对话', icon: '🧹' },
  { cmd: 'model', label: '/model', desc: '切换模型', icon: '🤖' },
];

const BLANK = /\s/;

// The commands the menu lists for this input, or null when the menu is hidden.
export function slashMenuItems(input: string): SlashCommand[] | null {
  if (!input.startsWith('/') || BLANK.test(input)) return null;
  const filter = input.slice(1).toLowerCase();
  return SLASH_COMMANDS.filter((c) => c.cmd.includes(filter));
}

export interface TypedCommand {
  command: string;
  args: string;
}

// "/cmd rest": the first word without its slash, and everything after the first blank unchanged.
export function parseSlash(text: string): TypedCommand | null {
  if (!text.startsWith('/')) return null;
  const blank = text.search(BLANK);
  if (blank < 0) return { command: text.slice(1), args: '' };
  return { command: text.slice(1, blank), args: text.slice(blank + 1) };
}
