import { describe, expect, it } from 'vitest';
import { programUrl, serviceSocketUrl, serviceUrl } from './addresses';

describe('addresses', () => {
  it.each([
    ['/api/work/run', 'https://api.example', 'https://api.example/api/work/run'],
    ['/api/work/run', 'https://api.example/', 'https://api.example/api/work/run'],
    ['/api/image/models', '', '/api/image/models'],
  ])('service route %s against %j', (path, base, expected) => {
    expect(serviceUrl(path, base)).toBe(expected);
  });

  it.each([
    ['https://api.example', undefined, 'wss://api.example/api/work/ws?taskId=t'],
    ['http://127.0.0.1:5000', undefined, 'ws://127.0.0.1:5000/api/work/ws?taskId=t'],
    ['', { protocol: 'https:', host: 'site.example:8443' }, 'wss://site.example:8443/api/work/ws?taskId=t'],
    ['', { protocol: 'pelkin:', host: 'app.invalid' }, 'ws://app.invalid/api/work/ws?taskId=t'],
  ])('service socket against %j at %j', (base, location, expected) => {
    expect(serviceSocketUrl('/api/work/ws?taskId=t', base, location)).toBe(expected);
  });

  it('program files lie under the program origin', () => {
    expect(programUrl('/media/?path=%2Fa')).toBe('pelkin://app.invalid/media/?path=%2Fa');
  });
});
