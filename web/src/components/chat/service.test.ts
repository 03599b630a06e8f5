import { describe, expect, it } from 'vitest';
import { answerFetch, loadWithServiceBase } from '../../lib/fetch-stub.test-support';

const BASE = 'https://svc.test';
const loadService = () => loadWithServiceBase(BASE, () => import('./service'));

// The loopback stand-in answers on the page's own origin too, so only these tell the build's base
// from page-relative requests.
describe('chat requests under the build\'s service base', () => {
  // Each with only the headers of its own: none, or the type of its JSON body.
  it.each<[string, (service: Awaited<ReturnType<typeof loadService>>) => Promise<unknown>, string, object | undefined]>([
    ['the model list', (s) => s.requestModels(), '/api/models', undefined],
    ['an upload', (s) => s.requestUpload(new File(['x'], 'a.txt')), '/api/upload', undefined],
    ['the plain reply', (s) => s.requestPostedReply({ message: 'hi', model: 'm', history: [] }), '/api/chat', { 'Content-Type': 'application/json' }],
  ])('%s goes to the base', async (_name, send, path, headers) => {
    const seen = answerFetch(200, '{}');
    await send(await loadService());
    expect(seen.map((r) => [r.url, r.init.headers])).toEqual([[BASE + path, headers]]);
  });

  it('the reply socket lies under the same base', async () => {
    expect((await loadService()).chatSocketUrl()).toBe('wss://svc.test/api/chat/ws');
  });
});
