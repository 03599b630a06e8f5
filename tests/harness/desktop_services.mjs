// Desktop services on the test's session bus and X display: a StatusNotifierWatcher,
// a notification server, a program holding a global shortcut; D-Bus calls and key presses.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { endProcess, waitFor } from './processes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// A helper script that prints one JSON record per line; `ready` picks the line that says it is up.
class RecordingService {
  constructor(script, { args = [], env = {}, ready }) {
    this.records = [];
    this.output = '';
    // Debian's interpreter: the GObject bindings are its packages.
    this.child = spawn('/usr/bin/python3', [path.join(here, script), ...args], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let pending = '';
    this.child.stdout.on('data', (chunk) => {
      pending += chunk;
      let newline;
      while ((newline = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, newline);
        pending = pending.slice(newline + 1);
        try { this.records.push(JSON.parse(line)); } catch { this.output += `${line}\n`; }
      }
    });
    this.child.stderr.on('data', (chunk) => { this.output += chunk; });
    this.ready = waitFor(`${script} to start (${this.output})`, () => {
      if (this.child.exitCode !== null) throw new Error(`${script} ended: ${this.output}`);
      return this.records.find(ready);
    }, { timeoutMs: 10000 });
  }

  waitFor(what, match, timeoutMs = 10000) {
    return waitFor(what, () => this.records.find(match), { timeoutMs });
  }

  stop() {
    return endProcess(this.child.pid);
  }
}

export async function startWatcher() {
  const service = new RecordingService('sni_watcher.py', { ready: (r) => r.ready });
  await service.ready;
  return service;
}

export async function startNotificationServer() {
  const service = new RecordingService('notification_server.py', { ready: (r) => r.ready });
  await service.ready;
  return service;
}

// Holds `accelerator` (GTK form) on `display` until stopped.
export async function grabShortcut(display, accelerator) {
  const service = new RecordingService('grab_shortcut.py', {
    args: [accelerator],
    env: { DISPLAY: display, NO_AT_BRIDGE: '1' },
    ready: (r) => 'grabbed' in r,
  });
  const record = await service.ready;
  if (!record.grabbed) throw new Error(`could not grab ${accelerator}`);
  return service;
}

// One method call on the session bus; arguments in gdbus's text form. Returns gdbus's text answer.
export function busCall(destination, objectPath, method, ...args) {
  return execFileSync('gdbus', ['call', '--session', '--dest', destination, '--object-path', objectPath,
    '--method', method, '--', ...args], { timeout: 10000 }).toString();
}

export function pressKeys(display, keys) {
  execFileSync('xdotool', ['key', keys], { env: { ...process.env, DISPLAY: display }, timeout: 10000 });
}

export function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, timeout: 10000 }).toString();
}
