import { describe, expect, it } from 'vitest';
import { deriveWsURL } from './api-client';

describe('deriveWsURL', () => {
  it.each([
    ['wss://api.example/', { protocol: 'https:', host: 'x' }, 'wss://api.example/'],
    ['', { protocol: 'https:', host: 'site.example:8443' }, 'wss://site.example:8443/ws'],
    ['', { protocol: 'http:', host: '127.0.0.1:5000' }, 'ws://127.0.0.1:5000/ws'],
    ['', { protocol: 'pelkin:', host: 'app.invalid' }, 'ws://app.invalid/ws'],
    ['', undefined, ''],
  ])('%j at %j', (setting, location, expected) => {
    expect(deriveWsURL(setting, location)).toBe(expected);
  });
});
