// How long the page waits on the web service, by kind of request. Past its limit a request is
// aborted and fails like any request that gets no reply, so every view ends in its failure text
// and frees what it locked (the chat's composer, a busy button) instead of waiting for ever.
export const TIME_LIMITS = {
  // Sign-in and registration, the model lists, the start of a Work run.
  requestMs: 30_000,
  // A file sent to "/api/upload".
  uploadMs: 120_000,
  // A reply a model makes while the request waits: the chat's plain reply, image generation and
  // edits.
  generationMs: 180_000,
  // An image the page fetches: one the canvas loads to place, edit or export, one the image view
  // downloads.
  imageLoadMs: 60_000,
} as const;
