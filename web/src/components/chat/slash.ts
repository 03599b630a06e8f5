// What a slash command from the chat view asks of the page.
export type SlashView = 'work' | 'image' | 'canvas' | 'code';

export type SlashAction =
  | { kind: 'view'; view: SlashView }
  | { kind: 'new' }
  | { kind: 'clear' }
  | { kind: 'send'; text: string }
  | { kind: 'none' };

export function slashAction(command: string, args: string): SlashAction {
  switch (command) {
    case 'work':
    case 'image':
    case 'canvas':
    case 'code':
      return { kind: 'view', view: command };
    case 'new':
      return { kind: 'new' };
    case 'clear':
      return { kind: 'clear' };
    default:
      // Commands without an action of their own send their argument text as a message.
      return args ? { kind: 'send', text: args } : { kind: 'none' };
  }
}
