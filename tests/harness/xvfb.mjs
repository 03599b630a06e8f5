// A private virtual X display for desktop tests.
import fs from 'node:fs';
import { endProcess, startLogged, tempDir, waitFor } from './processes.mjs';

export async function startXvfb() {
  const dir = tempDir('pelkin-xvfb-');
  for (let n = 90 + Math.floor(Math.random() * 300); ; n++) {
    if (fs.existsSync(`/tmp/.X11-unix/X${n}`) || fs.existsSync(`/tmp/.X${n}-lock`)) continue;
    const child = startLogged('Xvfb', [`:${n}`, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      logFile: `${dir}/xvfb.log`,
    });
    try {
      await waitFor('Xvfb', () => fs.existsSync(`/tmp/.X11-unix/X${n}`) || child.exitCode !== null, { timeoutMs: 10000 });
    } catch (err) {
      await endProcess(child.pid);
      throw err;
    }
    if (child.exitCode !== null) continue;  // lost a race for that display
    return { display: `:${n}`, pid: child.pid, stop: () => endProcess(child.pid) };
  }
}
