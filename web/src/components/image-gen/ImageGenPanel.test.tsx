import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ImageGenPanel } from './ImageGenPanel';

const flush = () => act(async () => {});

afterEach(() => vi.unstubAllGlobals());

describe('image view model list', () => {
  it.each([
    ['an empty list shows the wanx models', () => Promise.resolve(new Response('[]')), '万相 2.1 Turbo'],
    ['an unreachable service shows the pelkin models', () => Promise.reject(new TypeError('Failed to fetch')), 'Pelkin Flux'],
    ['a reply that is not JSON counts as a failure', () => Promise.resolve(new Response('<html>')), 'Pelkin Flux'],
    ['the preferred model when listed', () => Promise.resolve(new Response('["a","b"]')), 'b'],
  ])('%s', async (_name, answer, chosen) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    render(<ImageGenPanel apiBase="" defaultModel="b" />);
    expect(screen.getByText('加载模型…')).toBeTruthy();
    await flush();
    expect(document.querySelector('.imggen-model__name')?.textContent).toBe(chosen);
  });
});
