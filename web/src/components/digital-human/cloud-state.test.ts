import { describe, expect, it } from 'vitest';
import type { CloudProvider } from '../../lib/native-records';
import { INITIAL_CLOUD, cloudChoice, cloudStep, selectedProvider, type CloudEffect, type CloudEvent, type CloudState } from './cloud-state';

const model = (id: string) => ({ id, name: id, description: '', max_resolution: '1080p', price_per_second: 0.5, features: [], recommended: false });
const provider = (id: string, configured: boolean, models: string[] = []): CloudProvider => ({
  id,
  name: id,
  requires_api_key: true,
  china_available: true,
  docs_url: '',
  configured,
  models: models.map(model),
});
const LISTED: CloudState = { ...INITIAL_CLOUD, providers: [provider('aliyun_wan', false, ['emo']), provider('did', false, ['d1', 'd2'])] };
const THREE = [provider('a', false), provider('b', true), provider('c', true)];
const context = { desktop: true, cloud: true, text: '字'.repeat(101) };

describe('cloud set-up', () => {
  it.each<[string, CloudState, CloudEvent, Partial<CloudState>, CloudEffect[]]>([
    ['cloud mode shown in the desktop loads the lists', INITIAL_CLOUD, { type: 'shown', desktop: true, cloud: true }, {},
      [{ type: 'list-providers', pickConfigured: true }, { type: 'list-styles' }]],
    ['local mode loads nothing', INITIAL_CLOUD, { type: 'shown', desktop: true, cloud: false }, {}, []],
    ['a browser loads nothing', INITIAL_CLOUD, { type: 'shown', desktop: false, cloud: true }, {}, []],
    ['the first configured provider is selected on a first load', INITIAL_CLOUD,
      { type: 'providers-listed', providers: THREE, pickConfigured: true }, { providers: THREE, providerId: 'b', cloudModel: 'emo' }, []],
    ['a reload keeps the selection', INITIAL_CLOUD,
      { type: 'providers-listed', providers: THREE, pickConfigured: false }, { providers: THREE }, []],
    ['no configured provider keeps the selection', INITIAL_CLOUD,
      { type: 'providers-listed', providers: THREE.slice(0, 1), pickConfigured: true }, { providers: THREE.slice(0, 1) }, []],
    ['choosing a provider with models selects its first', LISTED, { type: 'provider-chosen', id: 'did' }, { providerId: 'did', cloudModel: 'd1' }, []],
    ['choosing one without models keeps the model', LISTED, { type: 'provider-chosen', id: 'heygen' }, { providerId: 'heygen', cloudModel: 'emo' }, []],
    ['a text asks the estimate for its length', LISTED, { type: 'estimate-wanted', context }, {},
      [{ type: 'ask-estimate', providerId: 'aliyun_wan', modelName: 'emo', durationSeconds: 31 }]],
    ['an empty text clears the estimate', { ...LISTED, estimate: { cost: 1, currency: 'CNY', detail: '' } },
      { type: 'estimate-wanted', context: { ...context, text: '' } }, { estimate: null }, [{ type: 'drop-estimate' }]],
    ['local mode clears the estimate', { ...LISTED, estimate: { cost: 1, currency: 'CNY', detail: '' } },
      { type: 'estimate-wanted', context: { ...context, cloud: false } }, { estimate: null }, [{ type: 'drop-estimate' }]],
    ['an estimate is shown', LISTED, { type: 'estimated', estimate: { cost: 3.1, currency: 'CNY', detail: '31 秒' } },
      { estimate: { cost: 3.1, currency: 'CNY', detail: '31 秒' } }, []],
  ])('%s', (_name, from, event, changes, effects) => {
    expect(cloudStep(from, event)).toEqual({ state: { ...from, ...changes }, effects });
  });

  it('the choices a run takes come from the set-up as the user left it', () => {
    const events: CloudEvent[] = [
      { type: 'provider-chosen', id: 'did' },
      { type: 'model-chosen', id: 'd2' },
      { type: 'resolution-chosen', resolution: '1080p' },
      { type: 'optimize-set', on: false },
      { type: 'style-chosen', id: 'lively' },
      { type: 'llm-key-typed', key: 'sk-llm' },
      { type: 'provider-key-typed', key: 'sk-did' },
    ];
    const state = events.reduce((s, e) => cloudStep(s, e).state, LISTED);
    expect(cloudChoice(state)).toEqual({ providerId: 'did', modelName: 'd2', resolution: '1080p', optimize: false, scriptStyle: 'lively', llmApiKey: 'sk-llm' });
    expect(state.providerKey).toBe('sk-did');
    expect(selectedProvider(state)?.id).toBe('did');
  });
});
