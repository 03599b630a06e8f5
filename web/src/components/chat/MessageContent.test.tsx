import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { grow, type GrowingText } from './growing-text';
import { MessageContent, StreamingContent } from './MessageContent';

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

  // The page's own origin in the tests stands for the service's: the test build has an empty base.
  it('loads images of the service and inline ones at once; others wait for a click on their link', () => {
    const own = `${location.origin}/files/own.png`;
    const content = `![own](${own})\n![dot](data:image/png;base64,AA==)\n![far](https://elsewhere.test/track.png?q=1)`;
    const { container } = render(<MessageContent content={content} />);
    const sources = () => [...container.querySelectorAll('img')].map((img) => img.getAttribute('src'));
    expect(sources()).toEqual([own, 'data:image/png;base64,AA==']);
    const link = container.querySelector('a.chat-image-link') as HTMLAnchorElement;
    expect(link.textContent).toBe('far · 点击从 elsewhere.test 加载');
    fireEvent.click(link);
    expect(sources()).toEqual([own, 'data:image/png;base64,AA==', 'https://elsewhere.test/track.png?q=1']);
    expect(container.querySelector('a.chat-image-link')).toBeNull();
  });
});

describe('StreamingContent', () => {
  const lines = (from: number, count: number) => Array.from({ length: count }, (_, i) => `**第 ${from + i} 行**`).join('\n');
  const pieces = ['开头\n', lines(0, 50), '\n```ts\nconst a = 1;', '\n```\n', lines(50, 100), '\n![x](data:image/png;base64,AA==)\n', 'end'];

  it('draws a growing reply as the finished reply is drawn, long texts in groups included', () => {
    let text: GrowingText | null = null;
    const { container, rerender } = render(<div />);
    for (const piece of pieces) {
      text = grow(text, piece);
      rerender(<StreamingContent text={text} />);
    }
    const streamed = container.innerHTML;
    rerender(<MessageContent content={pieces.join('')} />);
    expect(container.innerHTML).toBe(streamed);
    expect(container.querySelector('.chat-text')?.textContent).toContain('第 149 行\n\nend');
  });

  it('reads another reply afresh', () => {
    const first = grow(grow(null, 'one '), 'two');
    const { container, rerender } = render(<StreamingContent text={first} />);
    rerender(<StreamingContent text={grow(null, 'other')} />);
    expect(container.textContent).toBe('other');
  });
});
