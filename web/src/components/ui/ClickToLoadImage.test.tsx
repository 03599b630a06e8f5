import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ClickToLoadImage } from './ClickToLoadImage';

describe('ClickToLoadImage', () => {
  const FIRST = 'https://one.test/a.png';
  const SECOND = 'https://two.test/b.png';
  const image = (url: string, asked: boolean) => <ClickToLoadImage url={url} alt="图" className="img" linkClassName="link" asked={asked} />;

  // The view draws the same element with another address, as a chat's shifted line groups or a
  // sub-task's new image do.
  it.each([
    ['clicked', false],
    ['remembered by the view', true],
  ])('an address %s loads; another drawn in its place waits for its own click', (_case, asked) => {
    const { container, rerender } = render(image(FIRST, asked));
    const link = container.querySelector('a.link');
    if (link) fireEvent.click(link);
    expect(container.querySelector('img')?.getAttribute('src')).toBe(FIRST);

    rerender(image(SECOND, false));
    expect(container.querySelector('img')).toBeNull();
    expect(container.querySelector('a.link')?.getAttribute('href')).toBe(SECOND);
  });
});
