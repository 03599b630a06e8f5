// The built page names the build's web-service host (web/.env.production), which never resolves.
// In Chromium its requests and sockets are carried to the test's site, so the mock web service
// (web-service.mjs) answers them as it answers the page's own origin.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import WebSocket from 'ws';
import { REPO_ROOT } from './site.mjs';

function setting(name) {
  const text = readFileSync(join(REPO_ROOT, 'web/.env.production'), 'utf8');
  return text.match(new RegExp(`^${name}=(.*)$`, 'm'))?.[1].trim() ?? '';
}

export const SERVICE_BASE = setting('VITE_API_BASE_URL');

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export async function routeServiceHost(page, site) {
  const origin = new URL(SERVICE_BASE);
  const onSite = (address) => {
    const url = new URL(address);
    return `${site.url}${url.pathname}${url.search}`;
  };
  await page.route(new RegExp(`^${escape(origin.origin)}/`), async (route) => {
    const response = await route.fetch({ url: onSite(route.request().url()) });
    await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': '*' } });
  });
  const socketOrigin = origin.origin.replace(/^http/, 'ws');
  await page.routeWebSocket(new RegExp(`^${escape(socketOrigin)}/`), (route) => {
    const server = new WebSocket(onSite(route.url()).replace(/^http/, 'ws'));
    const pending = [];
    server.on('open', () => pending.splice(0).forEach((m) => server.send(m)));
    server.on('message', (data, binary) => route.send(binary ? data : data.toString()));
    server.on('close', () => route.close());
    server.on('error', () => route.close());
    route.onMessage((message) => (server.readyState === WebSocket.OPEN ? server.send(message) : pending.push(message)));
    route.onClose(() => server.close());
  });
}
