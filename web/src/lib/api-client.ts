// The page's one client of the maker's web service, built once when the page loads: the base from
// the build's `API_BASE_URL`, the live-event socket from `deriveWsURL`. The page shell keeps its
// socket open while it is mounted; the views' requests ride on the package's transport through
// service-fetch.
import { VelquorClient } from '@pelkin/api';
import { API_BASE_URL, pageLocation, pageSocketUrl, WS_URL, type PageLocation } from './addresses';

// The build's socket setting, else "/ws" on the page's own host; empty where there is no page.
export const deriveWsURL = (setting: string, location: PageLocation | undefined): string => setting || pageSocketUrl('/ws', location);

export const apiClient = new VelquorClient({ baseURL: API_BASE_URL, wsURL: deriveWsURL(WS_URL, pageLocation()) });
