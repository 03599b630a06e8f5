import { describe, expect, it } from 'vitest';
import { generationStep, NO_GENERATION, resultImages, type GenerationAction, type GenerationState } from './generation-state';
import type { GeneratedImage, GenParams } from './types';

const params: GenParams = { mode: 'text2img', prompt: 'p', model: 'm', count: 3 };
const image = (id: string): GeneratedImage => ({ id, url: `https://x/${id}.png`, prompt: 'p', mode: 'text2img', model: 'm', timestamp: 1, params });
const old: GenerationState = { ...NO_GENERATION, results: [image('old')], error: '旧错误' };
const steps = (actions: GenerationAction[], from: GenerationState = old) => actions.reduce(generationStep, from);
const start = (p: GenParams = params, regenerating: string | null = null): GenerationAction => ({ type: 'start', params: p, regenerating });

describe('generation state', () => {
  it.each<[string, GenerationAction[], GenerationState]>([
    ['a start clears the error and shows one tile per image asked for', [start(params, 'old')], { results: [image('old')], pending: { count: 3, regenerating: 'old' }, error: null }],
    ['parameters without a count ask for one', [start({ ...params, count: undefined })], { results: [image('old')], pending: { count: 1, regenerating: null }, error: null }],
    ['new images go in front, in reply order', [start(), { type: 'done', images: [image('a'), image('b')] }], { results: [image('a'), image('b'), image('old')], pending: null, error: null }],
    ['a failure ends the request and keeps the results', [start(), { type: 'fail', error: '请求失败 (500)' }], { results: [image('old')], pending: null, error: '请求失败 (500)' }],
    ['a report leaves the request running', [start(), { type: 'report', error: '复制失败' }], { results: [image('old')], pending: { count: 3, regenerating: null }, error: '复制失败' }],
    ['clearing removes results and error, not the request', [start(), { type: 'report', error: 'e' }, { type: 'clear' }], { results: [], pending: { count: 3, regenerating: null }, error: null }],
    ['closing the banner keeps the results', [{ type: 'dismiss' }], { results: [image('old')], pending: null, error: null }],
  ])('%s', (_name, actions, expected) => {
    expect(steps(actions)).toEqual(expected);
  });

  it('makes one record per address with a fresh id and the index, one time for all', () => {
    let n = 0;
    const made = resultImages(['https://x/1.png', 'data:image/png;base64,AA'], params, 42, () => `id${++n}`);
    expect(made).toEqual([
      { id: 'id1-0', url: 'https://x/1.png', prompt: 'p', mode: 'text2img', model: 'm', timestamp: 42, params },
      { id: 'id2-1', url: 'data:image/png;base64,AA', prompt: 'p', mode: 'text2img', model: 'm', timestamp: 42, params },
    ]);
  });
});
