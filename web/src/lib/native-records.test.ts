import { describe, expect, it } from 'vitest';
import { decode, type Decoder } from './decode';
import {
  cloudProviders,
  costEstimate,
  engineModels,
  engineSystemInfo,
  generateProgressEvent,
  pipelineDoneEvent,
  pipelineProgressEvent,
  scriptStyles,
} from './native-records';

const PROVIDER = {
  id: 'aliyun_wan',
  name: '通义万相',
  requires_api_key: true,
  china_available: true,
  docs_url: 'https://example.test/docs',
  configured: false,
  models: [{ id: 'emo', name: 'EMO', description: '', max_resolution: '1080p', price_per_second: 0.5, features: ['口型'], recommended: true }],
};

describe('engine records', () => {
  it.each<[string, unknown, unknown]>([
    ['a list reply', [PROVIDER], [PROVIDER]],
    ['a list held under its key', { providers: [PROVIDER] }, [PROVIDER]],
    ['neither is no list', { other: [PROVIDER] }, []],
    ['a held value that is no list is no list', { providers: 'aliyun_wan' }, []],
    [
      'wrong-typed fields take their defaults, a missing name shows the id',
      [{ ...PROVIDER, name: { zh: '通义' }, requires_api_key: 'yes', configured: 1, docs_url: null, models: 'emo' }],
      [{ ...PROVIDER, name: 'aliyun_wan', requires_api_key: false, configured: false, docs_url: '', models: [] }],
    ],
    [
      'a model with wrong-typed fields keeps the rest',
      [{ ...PROVIDER, models: [{ id: 'emo', name: 7, price_per_second: '0.5', features: ['口型', 3], recommended: 'yes' }] }],
      [{ ...PROVIDER, models: [{ id: 'emo', name: 'emo', description: '', max_resolution: '', price_per_second: 0, features: ['口型'], recommended: false }] }],
    ],
    ['an entry without an id is left out', [{ ...PROVIDER, id: { v: 1 } }, { ...PROVIDER, id: 'did' }], [{ ...PROVIDER, id: 'did' }]],
  ])('providers: %s', (_name, reply, expected) => {
    expect(decode(cloudProviders, reply)).toEqual(expected);
  });

  it.each<[string, unknown, unknown]>([
    ['styles under their key', { styles: [{ id: 'natural', name: '自然' }] }, [{ id: 'natural', name: '自然' }]],
    ['a style named by an object shows its id', [{ id: 'lively', name: { text: '活泼' } }, { name: '无编号' }], [{ id: 'lively', name: 'lively' }]],
  ])('styles: %s', (_name, reply, expected) => {
    expect(decode(scriptStyles, reply)).toEqual(expected);
  });

  it.each<[string, unknown, unknown]>([
    ['an estimate', { cost: 1.5, currency: 'CNY', detail: '5 秒' }, { cost: 1.5, currency: 'CNY', detail: '5 秒' }],
    ['a cost as text is no estimate', { cost: '1.5', currency: 'CNY', detail: '' }, undefined],
    ['a detail of another type is empty', { cost: 2, currency: 'CNY', detail: { s: 5 } }, { cost: 2, currency: 'CNY', detail: '' }],
  ])('estimate: %s', (_name, reply, expected) => {
    expect(decode(costEstimate, reply)).toEqual(expected);
  });

  it('the machine record and the model list read what fits', () => {
    expect(decode(engineSystemInfo, { gpu_available: 'true', gpu_name: 4090, python_version: '3.11' })).toEqual({
      gpu_available: false,
      gpu_name: '',
      vram_total: '',
      vram_free: '',
      cuda_version: '',
      ffmpeg_available: false,
      python_version: '3.11',
    });
    // An entry whose installed state is unknown is left out, so its card stays as it is.
    expect(decode(engineModels, [{ id: 'musetalk', installed: 'yes' }, { id: 'hallo2', installed: true, size: 2 }])).toEqual([
      { id: 'hallo2', name: '', installed: true, size: '', description: '' },
    ]);
    expect(decode(engineModels, { models: [] })).toEqual([]);
  });

  it.each<[string, Decoder<unknown>, unknown, unknown]>([
    ['progress without a task is dropped', pipelineProgressEvent, { status: 'running', progress: 5 }, undefined],
    ['progress fields of another type take their defaults', pipelineProgressEvent, { task_id: 't', progress: '45', stage: 3 },
      { task_id: 't', status: '', progress: 0, stage: '', message: '' }],
    ['an end keeps the engine’s own values', pipelineDoneEvent, { task_id: 't', status: 'failed', error: { code: 7 } },
      { task_id: 't', status: 'failed', error: { code: 7 } }],
    ['a local report with a progress of another type has none', generateProgressEvent, { progress: 'half', message: '生成中' },
      { message: '生成中', status: '' }],
  ])('events: %s', (_name, decoder, payload, expected) => {
    expect(decode(decoder, payload)).toEqual(expected);
  });
});
