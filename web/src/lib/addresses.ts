// How every address the page uses is formed: web-service routes against the build's service base
// (web/.env.production), sockets against the same base or the build's socket setting, and the
// program's own files under the origin the desktop program serves its page from.
import { joinURL } from '@pelkin/api';

export const API_BASE_URL: string = import.meta.env.VITE_API_BASE_URL ?? '';
export const WS_URL: string = import.meta.env.VITE_WS_URL ?? '';

// The desktop program's page origin (its own URL scheme); it serves only the program's files.
export const PROGRAM_ORIGIN = 'pelkin://app.invalid';

export interface PageLocation {
  protocol: string;
  host: string;
}

export const pageLocation = (): PageLocation | undefined => (typeof window !== 'undefined' ? window.location : undefined);

// A route of the web service, joined as the client package joins its routes. An empty base keeps
// it page-relative, as for a page the service serves itself.
export const serviceUrl = (path: string, base: string = API_BASE_URL): string => joinURL(base, path);

// A path on the page's own host as a socket address ("wss:" under "https:", else "ws:"); empty
// where there is no page.
export function pageSocketUrl(path: string, location: PageLocation | undefined): string {
  if (!location) return '';
  return `${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}${path}`;
}

// A socket route of the web service: the base's scheme turned into ws/wss, or the page's host.
export function serviceSocketUrl(path: string, base: string = API_BASE_URL, location = pageLocation()): string {
  if (base) return serviceUrl(path, base).replace(/^http(s?):/i, 'ws$1:');
  return pageSocketUrl(path, location);
}

// A file the program serves to its own page, such as an engine result under "/media/".
export const programUrl = (path: string): string => PROGRAM_ORIGIN + path;
