import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { MessageContent } from './MessageContent';

describe('MessageContent', () => {
  it('shows markup in a message as text, never as elements', () => {
    const { container } = render(<MessageContent content={'<b>x</b><img src=x onerror="window.hit=1">\n<script>1</script>'} />);
    expect(container.querySelector('b, img, script')).toBeNull();
    expect(container.textContent).toBe('<b>x</b><img src=x onerror="window.hit=1">\n<script>1</script>');
  });

  it('renders a code panel with its language and copies the code', () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    try {
      const { container, getByText } = render(<MessageContent content={'```\n  a < b  \n```'} />);
      expect(container.querySelector('.chat-code-block__header span')?.textContent).toBe('text');
      expect(container.querySelector('.chat-code-block__content')?.textContent).toBe('a < b');
      fireEvent.click(getByText('复制'));
      expect(writeText).toHaveBeenCalledWith('a < b');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('renders image lines, bold and inline code as elements', () => {
    const { container } = render(<MessageContent content={'**粗** and `code`\n![图](blob:http://x/1)'} />);
    expect(container.querySelector('strong')?.textContent).toBe('粗');
    expect(container.querySelector('.chat-inline-code')?.textContent).toBe('code');
    const img = container.querySelector('img.chat-image-inline');
    expect([img?.getAttribute('src'), img?.getAttribute('alt'), img?.getAttribute('loading')]).toEqual(['blob:http://x/1', '图', 'lazy']);
  });
});
