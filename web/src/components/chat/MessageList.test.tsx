import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { grow } from './growing-text';
import type { ChatMessage } from './message';
import { MessageList } from './MessageList';

const FAR = 'https://elsewhere.test/a.png';
const message = (id: string, role: ChatMessage['role'], content: string): ChatMessage => ({ id, role, content, timestamp: 0 });

describe('MessageList', () => {
  it('keeps an image the user loaded while the reply streamed once the reply is finished, in that message only', () => {
    const reply = `![far](${FAR})\nmore`;
    const earlier = [message('u1', 'user', 'q'), message('a1', 'assistant', `![far](${FAR})`), message('u2', 'user', 'again')];
    const list = (messages: ChatMessage[], streaming: boolean) => (
      <MessageList messages={messages} reply={streaming ? grow(null, reply) : null} isThinking={streaming} onSuggestInput={() => undefined} />
    );
    const { container, rerender } = render(list([...earlier, message('a2', 'assistant', '')], true));
    const assistant = () => [...container.querySelectorAll('.chat-msg--assistant')];
    const links = () => assistant().map((m) => m.querySelectorAll('a.chat-image-link').length);
    expect(links()).toEqual([1, 1]);

    fireEvent.click(assistant()[1].querySelector('a.chat-image-link') as HTMLAnchorElement);
    expect(links()).toEqual([1, 0]);
    rerender(list([...earlier, message('a2', 'assistant', reply)], false));
    expect(links()).toEqual([1, 0]);
    expect(assistant()[1].querySelector('img')?.getAttribute('src')).toBe(FAR);
  });
});
