import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { answerFetch } from './fetch-stub.test-support';
import { useImageModels } from './image-models';

const WANX = [{ id: 'wanx-v1', name: '通义万相 v1' }];

describe('useImageModels', () => {
  it.each([
    ['a list, the preferred model chosen', 200, '["a","b"]', undefined, ['a', 'b'], 'b'],
    ['an empty list, with no list of the view', 200, '[]', undefined, ['pelkin-flux', 'pelkin-pro', 'pelkin-anime'], 'pelkin-flux'],
    ['an empty list, with the view\'s own', 200, '{"models":[]}', WANX, ['wanx-v1'], 'wanx-v1'],
    ['a refusal', 500, '["a"]', WANX, ['pelkin-flux', 'pelkin-pro', 'pelkin-anime'], 'pelkin-flux'],
  ])('%s', async (_name, status, body, emptyList, ids, chosen) => {
    const seen = answerFetch(status, body);
    const { result } = renderHook(() => useImageModels('https://svc', 'b', emptyList));
    expect(result.current.loading).toBe(true);
    await act(async () => {});
    expect([seen[0].url, seen[0].init.headers]).toEqual(['https://svc/api/image/models', { Accept: 'application/json' }]);
    expect(result.current.models.map((m) => m.id)).toEqual(ids);
    expect(result.current.model).toBe(chosen);
    expect(result.current.loading).toBe(false);
  });
});
