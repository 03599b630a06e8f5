import { describe, expect, it } from 'vitest';
import { dragHeight } from './use-terminal-dock';

describe('dragHeight', () => {
  it.each([
    ['dragging up makes the dock taller', 200, 600, 500, 300],
    ['dragging down makes it shorter', 200, 600, 650, 150],
    ['no shorter than 80', 200, 600, 790, 80],
    ['no taller than 500', 200, 600, 100, 500],
  ])('%s', (_, startHeight, startY, y, height) => expect(dragHeight(startHeight, startY, y)).toBe(height));
});
