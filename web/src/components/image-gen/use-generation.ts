// Generation over the results reducer: one request at a time, a newer one cancelling the one in
// flight, which then reports nothing; leaving the view cancels it too.
import { useCallback, useReducer } from 'react';
import { textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import { useNewestRequest } from '../../lib/newest-request';
import { useLatest } from '../../lib/use-latest';
import { generationStep, NO_GENERATION, resultImages, type GenerationState } from './generation-state';
import { requestImages } from './service';
import { NO_SOURCE } from './submission';
import type { GeneratedImage, GenParams } from './types';

export interface Generation extends GenerationState {
  run: (params: GenParams, regenerating?: string | null) => Promise<void>;
  report: (error: string) => void;
  dismiss: () => void;
  clear: () => void;
}

export function useGeneration(apiBase: string, onImageGenerated?: (image: GeneratedImage) => void): Generation {
  const [state, dispatch] = useReducer(generationStep, NO_GENERATION);
  const generating = useNewestRequest();
  const onImage = useLatest(onImageGenerated);

  const run = useCallback(
    async (params: GenParams, regenerating: string | null = null) => {
      const signal = generating.next();
      dispatch({ type: 'start', params, regenerating });
      try {
        if (params.mode !== 'text2img' && !params.imageUrl) throw new Error(NO_SOURCE);
        const addresses = await requestImages(params, apiBase, signal);
        if (signal.aborted) return;
        const images = resultImages(addresses, params, Date.now());
        dispatch({ type: 'done', images });
        for (const image of images) onImage.current?.(image);
      } catch (e) {
        if (signal.aborted) return;
        dispatch({ type: 'fail', error: textOf(e, UNKNOWN_FAILURE) });
      }
    },
    [apiBase, generating, onImage],
  );

  const report = useCallback((error: string) => dispatch({ type: 'report', error }), []);
  const dismiss = useCallback(() => dispatch({ type: 'dismiss' }), []);
  const clear = useCallback(() => dispatch({ type: 'clear' }), []);

  return { ...state, run, report, dismiss, clear };
}
