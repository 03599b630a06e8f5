// The model list the web service offers.
import type { AIModel } from '@pelkin/api';

// The service may mark a model as local; the view does not show it.
export interface ModelInfo extends AIModel {
  isLocal?: boolean;
}

export const MODELS_PATH = '/api/models';

// The service's list, or an empty one when it is unavailable or says nothing usable.
export async function fetchModels(signal?: AbortSignal): Promise<ModelInfo[]> {
  try {
    const response = await fetch(MODELS_PATH, { signal });
    if (!response.ok) return [];
    const reply = (await response.json()) as { success?: unknown; data?: unknown } | null;
    if (reply?.success !== true || !Array.isArray(reply.data)) return [];
    return (reply.data as unknown[]).filter((m): m is ModelInfo => {
      const model = m as Partial<ModelInfo> | null;
      return typeof model?.id === 'string' && typeof model.name === 'string';
    });
  } catch {
    return [];
  }
}
