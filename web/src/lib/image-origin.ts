// Which images of model output (a chat reply, a Work sub-task) load as soon as they are shown. A
// model's text can be shaped by a prompt injection, and loading an image sends its address to that
// image's host: only images of the web
// service itself (the build's service base, or the page's own origin when the base is empty) and
// inline or object addresses, which reach no host, load without the user asking.
import { API_BASE_URL, pageLocation } from './addresses';
import { reachesNoHost } from './image-address';

function originOf(address: string): string | null {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}

const pageOrigin = (): string | null => {
  const location = pageLocation();
  return location ? originOf(`${location.protocol}//${location.host}`) : null;
};

export function loadsAtOnce(address: string, base: string = API_BASE_URL, page: string | null = pageOrigin()): boolean {
  if (reachesNoHost(address)) return true;
  const own = base ? originOf(base) : page;
  return own !== null && own !== 'null' && originOf(address.trim()) === own;
}

// The host named on the link of an image that waits for a click.
export function imageHost(address: string): string {
  try {
    return new URL(address.trim()).host;
  } catch {
    return address;
  }
}
