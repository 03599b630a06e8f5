// The results of the visit, the request in flight and the error text, as pure steps. A request
// that a newer one replaced sends no step at all, so every step here is the current request's.
import { uid } from '../../lib/uid';
import type { GeneratedImage, GenParams } from './types';

export interface PendingRequest {
  // How many placeholder tiles stand for the images asked for.
  count: number;
  // The result whose card is being regenerated, if any.
  regenerating: string | null;
}

export interface GenerationState {
  // Newest first.
  results: GeneratedImage[];
  pending: PendingRequest | null;
  error: string | null;
}

export const NO_GENERATION: GenerationState = { results: [], pending: null, error: null };

export type GenerationAction =
  | { type: 'start'; params: GenParams; regenerating: string | null }
  | { type: 'done'; images: GeneratedImage[] }
  | { type: 'fail'; error: string }
  // An error text from outside a request (a refused file, a failed copy); a request in flight runs on.
  | { type: 'report'; error: string }
  | { type: 'dismiss' }
  | { type: 'clear' };

export function generationStep(state: GenerationState, action: GenerationAction): GenerationState {
  switch (action.type) {
    case 'start':
      return { ...state, error: null, pending: { count: action.params.count ?? 1, regenerating: action.regenerating } };
    case 'done':
      return { ...state, results: [...action.images, ...state.results], pending: null };
    case 'fail':
      return { ...state, error: action.error, pending: null };
    case 'report':
      return { ...state, error: action.error };
    case 'dismiss':
      return { ...state, error: null };
    case 'clear':
      return { ...state, results: [], error: null };
  }
}

// One record per address of a reply, in its order, all with the reply's time.
export const resultImages = (addresses: readonly string[], params: GenParams, timestamp: number, newId: () => string = uid): GeneratedImage[] =>
  addresses.map((url, n) => ({ id: `${newId()}-${n}`, url, prompt: params.prompt, mode: params.mode, model: params.model, timestamp, params }));
