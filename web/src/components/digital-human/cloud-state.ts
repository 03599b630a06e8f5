// The cloud pipeline's set-up as pure steps: providers, models, keys, script styles and the cost
// estimate. Each event gives the next set-up and names the requests the hook then makes.
import type { CloudProvider, CostEstimate, ScriptStyle } from '../../lib/native-records';
import { estimateSeconds, type CloudChoice } from './requests';

export interface CloudState {
  providers: CloudProvider[];
  providerId: string;
  cloudModel: string;
  resolution: string;
  // Typed by the user; kept here only, never stored.
  providerKey: string;
  llmKey: string;
  optimize: boolean;
  scriptStyle: string;
  styles: ScriptStyle[];
  estimate: CostEstimate | null;
  // Cloud mode was on screen at the last `shown`: a `shown` while it still is reads the lists again.
  onScreen: boolean;
  // The lists were asked for on entering cloud mode and no provider list has come since: the next
  // one picks the first configured provider. Any other list keeps the selection while it lists it.
  pickPending: boolean;
}

export const INITIAL_CLOUD: CloudState = {
  providers: [],
  providerId: 'aliyun_wan',
  cloudModel: 'emo',
  resolution: '480p',
  providerKey: '',
  llmKey: '',
  optimize: true,
  scriptStyle: 'natural',
  styles: [],
  estimate: null,
  onScreen: false,
  pickPending: false,
};

// Where the view stands: what the set-up's requests depend on besides the set-up itself.
export interface CloudContext {
  desktop: boolean;
  cloud: boolean;
  text: string;
}

// What the user changes in the set-up's section.
export type CloudChoiceEvent =
  | { type: 'provider-chosen'; id: string }
  | { type: 'model-chosen'; id: string }
  | { type: 'resolution-chosen'; resolution: string }
  | { type: 'provider-key-typed'; key: string }
  | { type: 'llm-key-typed'; key: string }
  | { type: 'optimize-set'; on: boolean }
  | { type: 'style-chosen'; id: string };

export type CloudEvent =
  | CloudChoiceEvent
  // Cloud mode entered, or the engine became running while it is on screen: the lists load again.
  | { type: 'shown'; desktop: boolean; cloud: boolean }
  | { type: 'providers-listed'; providers: CloudProvider[] }
  | { type: 'providers-failed' }
  | { type: 'styles-listed'; styles: ScriptStyle[] }
  // The speech text, the mode, the provider or the model changed.
  | { type: 'estimate-wanted'; context: CloudContext }
  // null: the estimate failed.
  | { type: 'estimated'; estimate: CostEstimate | null };

export type CloudEffect =
  | { type: 'list-providers' }
  | { type: 'list-styles' }
  | { type: 'ask-estimate'; providerId: string; modelName: string; durationSeconds: number }
  // Drops the estimate still being asked.
  | { type: 'drop-estimate' };

export interface CloudStep {
  state: CloudState;
  effects: CloudEffect[];
}

const only = (state: CloudState): CloudStep => ({ state, effects: [] });

// The selected provider when the engine listed it.
export const selectedProvider = (state: CloudState): CloudProvider | undefined =>
  state.providers.find((p) => p.id === state.providerId);

export const cloudChoice = (state: CloudState): CloudChoice => ({
  providerId: state.providerId,
  modelName: state.cloudModel,
  resolution: state.resolution,
  optimize: state.optimize,
  scriptStyle: state.scriptStyle,
  llmApiKey: state.llmKey,
});

export function cloudStep(state: CloudState, event: CloudEvent): CloudStep {
  switch (event.type) {
    case 'shown': {
      if (!event.desktop || !event.cloud) return only({ ...state, onScreen: false });
      const pickPending = state.pickPending || !state.onScreen;
      return { state: { ...state, onScreen: true, pickPending }, effects: [{ type: 'list-providers' }, { type: 'list-styles' }] };
    }
    case 'providers-listed': {
      const { providers } = event;
      // A run may already have gone with the selection: a list read again does not move it.
      const kept = !state.pickPending && providers.some((p) => p.id === state.providerId);
      const configured = kept ? undefined : providers.find((p) => p.configured);
      return only({ ...state, providers, providerId: configured?.id ?? state.providerId, pickPending: false });
    }
    case 'providers-failed':
      return only({ ...state, pickPending: false });
    case 'styles-listed':
      return only({ ...state, styles: event.styles });
    case 'provider-chosen': {
      const first = state.providers.find((p) => p.id === event.id)?.models[0];
      return only({ ...state, providerId: event.id, cloudModel: first?.id ?? state.cloudModel });
    }
    case 'model-chosen':
      return only({ ...state, cloudModel: event.id });
    case 'resolution-chosen':
      return only({ ...state, resolution: event.resolution });
    case 'provider-key-typed':
      return only({ ...state, providerKey: event.key });
    case 'llm-key-typed':
      return only({ ...state, llmKey: event.key });
    case 'optimize-set':
      return only({ ...state, optimize: event.on });
    case 'style-chosen':
      return only({ ...state, scriptStyle: event.id });
    case 'estimate-wanted': {
      const { desktop, cloud, text } = event.context;
      if (!desktop || !cloud || state.providerId === '' || text === '') {
        return { state: { ...state, estimate: null }, effects: [{ type: 'drop-estimate' }] };
      }
      return {
        state,
        effects: [
          { type: 'ask-estimate', providerId: state.providerId, modelName: state.cloudModel, durationSeconds: estimateSeconds(text) },
        ],
      };
    }
    case 'estimated':
      return only({ ...state, estimate: event.estimate });
  }
}
