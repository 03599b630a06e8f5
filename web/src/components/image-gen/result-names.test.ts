import { describe, expect, it } from 'vitest';
import { downloadName } from './result-names';

describe('download names', () => {
  it.each([
    ['https://x/a/image', 'pelkin-id-0.png'],
    ['https://x/photo.JPEG?sig=1', 'pelkin-id-0.jpeg'],
    ['https://x/a.webp', 'pelkin-id-0.webp'],
    ['https://x/render.gif.bin', 'pelkin-id-0.gif'],
    ['data:image/png;base64,AAA', 'pelkin-id-0.png'],
  ])('%s saves as %s', (url, name) => {
    expect(downloadName('id-0', url)).toBe(name);
  });
});
