// A private virtual X display for desktop tests.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { endProcess, tempDir } from './processes.mjs';

// Xvfb picks a free display itself and writes its number to `-displayfd` only once it accepts
// clients: a display chosen by the test, or a socket file seen before the server listens, can
// be lost to a run beside it or refuse the first client. -noreset: an X server resets when its
// last client leaves, and drops a client still setting up its connection at that moment, so a
// program started right after the previous one ended on the same display could be refused.
export async function startXvfb() {
  const log = fs.openSync(`${tempDir('pelkin-xvfb-')}/xvfb.log`, 'a');
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', log, log, 'pipe'],
  });
  fs.closeSync(log);
  child.on('error', () => {});
  try {
    const number = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('timed out waiting for Xvfb')), 10000);
      child.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(Number(text.trim()));
        }
      });
      child.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`Xvfb ended at start (status ${code})`));
      });
    });
    child.stdio[3].destroy();
    return { display: `:${number}`, pid: child.pid, stop: () => endProcess(child.pid) };
  } catch (err) {
    await endProcess(child.pid);
    throw err;
  }
}
