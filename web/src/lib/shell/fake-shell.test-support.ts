// A stand-in for the object the desktop shell injects: commands answer from a table (a missing
// entry rejects as the shell does), and events reach the handlers the page listened with.
import type { InjectedShell } from './injected';

type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: [string, Record<string, unknown>][];
  answers: Record<string, Answer>;
  emit(event: string, payload: unknown): void;
  count(cmd: string): number;
  // The arguments of each call of `cmd`, in order.
  named(cmd: string): Record<string, unknown>[];
}

export function installFakeShell(answers: Record<string, Answer>): FakeShell {
  const calls: [string, Record<string, unknown>][] = [];
  const handlers = new Map<number, { event: string | null; fn: (event: string, payload: unknown) => void }>();
  let nextId = 1;
  const shell: InjectedShell = {
    isDesktop: true,
    label: 'main',
    platform: 'linux',
    invoke: async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === 'plugin:event|listen') {
        const entry = handlers.get(args.handler as number);
        if (entry) entry.event = args.event as string;
        return args.handler;
      }
      if (cmd === 'plugin:event|unlisten') return null;
      const answer = fake.answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args);
    },
    registerHandler: (fn) => {
      handlers.set(nextId, { event: null, fn });
      return nextId++;
    },
    unregisterHandler: (id) => void handlers.delete(id),
  };
  const fake: FakeShell = {
    calls,
    answers,
    emit: (event, payload) => handlers.forEach((h) => h.event === event && h.fn(event, payload)),
    count: (cmd) => calls.filter(([c]) => c === cmd).length,
    named: (cmd) => calls.filter(([c]) => c === cmd).map(([, a]) => a),
  };
  window.__PELKIN_SHELL__ = shell;
  return fake;
}

export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
