// Addresses of the web service's routes. The Work, image and canvas views name page-relative
// paths; the desktop page's own origin serves only the embedded files, so every path is resolved
// against the build's service base (web/.env.production). An empty base is the page's own origin,
// as in a browser build that the service serves itself.
export const API_BASE_URL: string = import.meta.env.VITE_API_BASE_URL ?? '';

interface PageLocation {
  protocol: string;
  host: string;
}

const pageLocation = (): PageLocation | undefined => (typeof window !== 'undefined' ? window.location : undefined);

export function serviceUrl(path: string, base: string = API_BASE_URL): string {
  return base.replace(/\/+$/, '') + path;
}

// The socket address of a route: the base's scheme turned into ws/wss, or the page's own host.
export function serviceSocketUrl(path: string, base: string = API_BASE_URL, location = pageLocation()): string {
  if (base) return serviceUrl(path, base).replace(/^http(s?):/i, 'ws$1:');
  if (!location) return path;
  return `${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}${path}`;
}
