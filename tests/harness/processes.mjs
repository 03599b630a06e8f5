// Starting and ending the processes a test needs, always by pid.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export function tempDir(prefix = 'pelkin-test-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export async function waitFor(what, check, { timeoutMs = 15000, intervalMs = 50 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (err) {
      last = err;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/\) Z /.test(stat);  // a zombie has ended
  } catch {
    return false;
  }
}

// Ends a process by pid: TERM, then KILL if it is still there after a while.
// Whether it had to be killed.
export async function endProcess(pid, { graceMs = 3000 } = {}) {
  if (!pid || !isAlive(pid)) return false;
  try { process.kill(pid, 'SIGTERM'); } catch { return false; }
  try {
    await waitFor(`pid ${pid} to end`, () => !isAlive(pid), { timeoutMs: graceMs });
    return false;
  } catch {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
    return true;
  }
}

// A child process whose output goes to a log file.
export function startLogged(command, args, { env, logFile, cwd } = {}) {
  const out = fs.openSync(logFile, 'a');
  const child = spawn(command, args, { env, cwd, stdio: ['ignore', out, out] });
  fs.closeSync(out);
  child.on('error', () => {});
  return child;
}

// A process and all its descendants, each with its command name (argv[0]'s base name).
export function processTree(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* ended meanwhile */ }
  }
  const pids = [pid];
  for (let i = 0; i < pids.length; i++) pids.push(...(children.get(pids[i]) ?? []));
  return pids.map((p) => {
    let name = '';
    // Some programs (Chromium) rewrite their command line into one string with spaces.
    try { name = path.basename(fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').split(/[\0 ]/)[0]); } catch { /* ended */ }
    return { pid: p, name };
  }).filter((p) => p.name);
}
