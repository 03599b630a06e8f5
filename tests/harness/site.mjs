// The built page on loopback. Like the desktop program's asset scheme, a path that names no file
// is answered with the start page and status 200; a mock web service may take its paths first.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const DIST = join(REPO_ROOT, 'web/dist');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.map': 'application/json',
};

// Builds the page once when no build is there yet.
export function ensureBuilt() {
  if (existsSync(join(DIST, 'index.html'))) return;
  const result = spawnSync('npm', ['run', 'build'], { cwd: REPO_ROOT, stdio: 'inherit', timeout: 180000 });
  if (result.status !== 0) throw new Error('page build failed');
}

// Starts the site; `service` (see web-service.mjs) answers the paths it knows first.
// Every request path is recorded in `served`.
export async function startSite({ root = DIST, service } = {}) {
  ensureBuilt();
  const served = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    served.push(path);
    if (service && (await service.handle(req, res))) return;
    const file = normalize(join(root, path));
    const inside = file.startsWith(root + '/') && existsSync(file) && extname(file) !== '';
    const target = inside ? file : join(root, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[extname(target)] ?? 'application/octet-stream' });
    res.end(await readFile(target));
  });
  if (service) server.on('upgrade', (req, socket, head) => service.upgrade(req, socket, head));
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    served,
    async close() {
      service?.closeSockets();
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    },
  };
}
