// Image addresses taken from the web service: only web, inline image and object addresses are
// shown or fetched, never a script or local-file scheme.

// Inline and object addresses: showing them sends nothing to any host.
export const reachesNoHost = (address: string) => /^(?:data:image\/|blob:)/i.test(address.trim());

export const isImageAddress = (value: unknown): value is string =>
  typeof value === 'string' && (/^https?:\/\//i.test(value.trim()) || reachesNoHost(value));
