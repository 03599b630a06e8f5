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
const LISTS: CloudEffect[] = [{ type: 'list-providers' }, { type: 'list-styles' }];
const shown: CloudEvent = { type: 'shown', desktop: true, cloud: true };
const after = (events: CloudEvent[]) => events.reduce((s, e) => cloudStep(s, e).state, INITIAL_CLOUD);

describe('cloud set-up', () => {
  it.each<[string, CloudState, CloudEvent, Partial<CloudState>, CloudEffect[]]>([
    ['entering cloud mode in the desktop loads the lists for a pick', INITIAL_CLOUD, { type: 'shown', desktop: true, cloud: true },
      { onScreen: true, pickPending: true }, LISTS],
    ['shown again while on screen (the engine came up) reads them again', { ...INITIAL_CLOUD, onScreen: true },
      { type: 'shown', desktop: true, cloud: true }, {}, LISTS],
    ['local mode loads nothing and leaves cloud mode', { ...INITIAL_CLOUD, onScreen: true }, { type: 'shown', desktop: true, cloud: false },
      { onScreen: false }, []],
    ['a browser loads nothing', INITIAL_CLOUD, { type: 'shown', desktop: false, cloud: true }, {}, []],
    ['the list after entering selects the first configured provider', { ...INITIAL_CLOUD, pickPending: true },
      { type: 'providers-listed', providers: THREE }, { providers: THREE, providerId: 'b', cloudModel: 'emo', pickPending: false }, []],
    ['a list read again keeps a listed selection', { ...INITIAL_CLOUD, providerId: 'a' },
      { type: 'providers-listed', providers: THREE }, { providers: THREE }, []],
    ['a list read again without the selection selects the first configured', INITIAL_CLOUD,
      { type: 'providers-listed', providers: THREE }, { providers: THREE, providerId: 'b' }, []],
    ['no configured provider keeps the selection', { ...INITIAL_CLOUD, pickPending: true },
      { type: 'providers-listed', providers: THREE.slice(0, 1) }, { providers: THREE.slice(0, 1), pickPending: false }, []],
    ['a failed list ends the pick', { ...INITIAL_CLOUD, pickPending: true }, { type: 'providers-failed' }, { pickPending: false }, []],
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

  // The engine comes up on mount, or during a run, while cloud mode is shown: the lists load again.
  const listed = (providers: CloudProvider[]): CloudEvent => ({ type: 'providers-listed', providers });
  const chosen = (id: string): CloudEvent => ({ type: 'provider-chosen', id });
  it.each<[string, CloudEvent[], string]>([
    ['the engine found running on mount, before the first list came, still picks', [shown, shown, listed(THREE)], 'b'],
    ['the engine started by a run after the first list failed keeps the run\'s provider',
      [shown, { type: 'providers-failed' }, shown, listed([provider('aliyun_wan', false), ...THREE])], 'aliyun_wan'],
    ['the engine started again keeps the chosen provider', [shown, listed(THREE), chosen('c'), shown, listed(THREE)], 'c'],
    ['entering cloud mode again picks again',
      [shown, listed(THREE), chosen('a'), { type: 'shown', desktop: true, cloud: false }, shown, listed(THREE)], 'b'],
  ])('%s', (_name, events, selected) => {
    expect(after(events).providerId).toBe(selected);
  });
});
