// The canvas's requests to the web service: a generation onto the canvas and an edit (inpaint or
// outpaint) of a layer, each answered by the first image address of its reply. The model list is
// the shared one of lib/image-models.
import { CANVAS_READING, requestImageAddresses } from '../../lib/image-reply';

export interface GenerateRequest {
  prompt: string;
  model: string;
  size: string;
}

// The mask's painted (or, for an outpaint, added) pixels are the ones redrawn.
export interface EditRequest {
  prompt: string;
  imageUrl: string;
  maskUrl: string;
  model: string;
}

async function firstImage(path: string, body: object, base: string, signal: AbortSignal): Promise<string> {
  const [first] = await requestImageAddresses(path, body, CANVAS_READING, { base, signal });
  return first;
}

// One image: the canvas places one layer per generation. Rejects with the failure text.
export const generateImage = (request: GenerateRequest, base: string, signal: AbortSignal): Promise<string> =>
  firstImage('/api/image/generate', { ...request, count: 1 }, base, signal);

export const editImage = (request: EditRequest, base: string, signal: AbortSignal): Promise<string> =>
  firstImage('/api/image/edit', request, base, signal);
