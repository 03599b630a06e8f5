import { describe, expect, it, vi } from 'vitest';
import { loadWithServiceBase } from './fetch-stub.test-support';
import { deriveWsURL } from './api-client';

describe('the page\'s client', () => {
  it.each([
    ['wss://api.example/', { protocol: 'https:', host: 'x' }, 'wss://api.example/'],
    ['', { protocol: 'https:', host: 'site.example:8443' }, 'wss://site.example:8443/ws'],
    ['', { protocol: 'http:', host: '127.0.0.1:5000' }, 'ws://127.0.0.1:5000/ws'],
    ['', { protocol: 'pelkin:', host: 'app.invalid' }, 'ws://app.invalid/ws'],
    ['', undefined, ''],
  ])('live-event socket %j at %j', (setting, location, expected) => {
    expect(deriveWsURL(setting, location)).toBe(expected);
  });

  it('is one client on the build\'s two settings', async () => {
    vi.stubEnv('VITE_WS_URL', 'wss://live.example');
    const { apiClient } = await loadWithServiceBase('https://api.example', () => import('./api-client'));
    expect([apiClient.http.baseURL, apiClient.ws.url]).toEqual(['https://api.example', 'wss://live.example']);
  });
});
