import { describe, expect, it } from 'vitest';
import { answerFetch } from '../../lib/fetch-stub.test-support';
import { editImage, generateImage } from './service';

const EDIT = { prompt: 'p', imageUrl: 'data:image/png;base64,AA', maskUrl: 'data:image/png;base64,BB', model: 'e' };

describe('canvas requests', () => {
  it.each([
    {
      name: 'a generation asks for one image',
      send: () => generateImage({ prompt: 'p', model: 'm', size: '512x512' }, 'https://svc/', new AbortController().signal),
      path: '/api/image/generate',
      body: { prompt: 'p', model: 'm', size: '512x512', count: 1 },
    },
    { name: 'an edit sends the image and its mask', send: () => editImage(EDIT, 'https://svc/', new AbortController().signal), path: '/api/image/edit', body: EDIT },
  ])('$name and resolves with the first address', async ({ send, path, body }) => {
    const seen = answerFetch(200, '{"images":[{"url":"https://x/a.png"},{"url":"https://x/b.png"}]}');
    await expect(send()).resolves.toBe('https://x/a.png');
    expect(seen[0].url).toBe(`https://svc${path}`);
    expect(JSON.parse(String(seen[0].init.body))).toEqual(body);
  });
});
