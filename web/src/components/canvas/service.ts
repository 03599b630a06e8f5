// The canvas's requests to the web service: generation and edits, each answered by the first
// image address of its reply. The model list is the shared one of lib/image-models.
import { imagesOf } from '../../lib/image-reply';
import { postJson } from '../../lib/service-fetch';

// Resolves to the first returned address, or rejects with the failure text.
export async function postImageRequest(apiBase: string, path: string, body: Record<string, unknown>): Promise<string> {
  const [first] = imagesOf(await postJson(path, body, { base: apiBase }));
  return first;
}
