// The page's one web-service client, configured at build time.
import { VelquorClient } from '@pelkin/api';
import { API_BASE_URL } from './service-url';

export const WS_URL: string = import.meta.env.VITE_WS_URL ?? '';

interface PageLocation {
  protocol: string;
  host: string;
}

export function deriveWsURL(setting: string, location: PageLocation | undefined): string {
  if (setting) return setting;
  if (!location) return '';
  return `${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}/ws`;
}

export const apiClient = new VelquorClient({
  baseURL: API_BASE_URL,
  wsURL: deriveWsURL(WS_URL, typeof window !== 'undefined' ? window.location : undefined),
});
