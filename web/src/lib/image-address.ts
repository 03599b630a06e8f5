// Image addresses taken from the web service: only web, inline image and object addresses are
// shown or fetched, never a script or local-file scheme.
export const isImageAddress = (value: unknown): value is string =>
  typeof value === 'string' && /^(?:https?:\/\/|data:image\/|blob:)/i.test(value.trim());
