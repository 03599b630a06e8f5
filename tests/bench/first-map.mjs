// Time from starting a program to its first top-level window mapped on an X display, read from
// the display's own MapNotify events (xev on the root window), so polling costs the machine nothing.
import { spawn } from 'node:child_process';
import { endProcess, waitFor } from '../harness/processes.mjs';

// Starts `command`, resolves with the milliseconds until the X server maps its first
// window that is not override-redirect (a menu or tooltip), then ends the program.
export async function timeToFirstMap(command, args, { display, env = {} }) {
  const watcher = spawn('xev', ['-root', '-event', 'substructure'], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let text = '';
  let mappedAt = 0;
  watcher.stdout.on('data', (chunk) => {
    text += chunk;
    if (!mappedAt && /MapNotify event[^\n]*\n[^\n]*override NO/.test(text)) mappedAt = performance.now();
  });
  let child;
  try {
    // Time for xev to connect and select the root window's events.
    await new Promise((r) => setTimeout(r, 300));
    const started = performance.now();
    child = spawn(command, args, { env: { ...process.env, DISPLAY: display, ...env }, stdio: 'ignore' });
    await waitFor(`${command} to map a window`, () => mappedAt, { timeoutMs: 30000, intervalMs: 2 });
    return mappedAt - started;
  } finally {
    await endProcess(child?.pid);
    await endProcess(watcher.pid);
  }
}
