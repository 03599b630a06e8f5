// A stand-in for the object the desktop shell injects into its pages, for desktop-mode tests.
// It answers commands from a table, records every call and delivers events to the page's
// listeners. Install it before the page loads: page.addInitScript(fakeShellScript({...})).

// answers: { command: value } resolves with value; { command: { error: 'text' } } rejects with text.
// Commands without an entry reject with "Command {name} not found", like the shell.
export function fakeShellScript({ label = 'main', platform = 'linux', answers = {} } = {}) {
  const install = (config) => {
    const handlers = new Map();
    const listeners = [];
    let nextId = 1;
    const fake = {
      calls: [],
      answers: config.answers,
      emit(event, payload) {
        for (const entry of listeners) if (entry.event === event) handlers.get(entry.handler)?.(event, payload);
      },
    };
    const builtIn = {
      'plugin:event|listen': ({ event, handler }) => {
        listeners.push({ event, handler });
        return handler;
      },
      'plugin:event|unlisten': ({ event, eventId }) => {
        const at = listeners.findIndex((l) => l.event === event && l.handler === eventId);
        if (at >= 0) listeners.splice(at, 1);
        return null;
      },
    };
    window.__fakeShell = fake;
    window.__PELKIN_SHELL__ = {
      isDesktop: true,
      label: config.label,
      platform: config.platform,
      async invoke(cmd, args) {
        fake.calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
        if (cmd in fake.answers) {
          const answer = fake.answers[cmd];
          if (answer && typeof answer === 'object' && 'error' in answer) throw answer.error;
          return answer;
        }
        if (cmd in builtIn) return builtIn[cmd](args);
        throw `Command ${cmd} not found`;
      },
      registerHandler(handler) {
        handlers.set(nextId, handler);
        return nextId++;
      },
      unregisterHandler(id) {
        handlers.delete(id);
      },
    };
  };
  return `(${install})(${JSON.stringify({ label, platform, answers })});`;
}

export function shellCalls(page, cmd) {
  return page.evaluate((name) => window.__fakeShell.calls.filter((c) => !name || c.cmd === name), cmd);
}

export function emitShellEvent(page, event, payload) {
  return page.evaluate(([e, p]) => window.__fakeShell.emit(e, p), [event, payload]);
}

// Resolves once the page listens to `event`.
export async function waitForListener(page, event) {
  await page.waitForFunction(
    (name) => window.__fakeShell.calls.some((c) => c.cmd === 'plugin:event|listen' && c.args.event === name),
    event,
    { timeout: 5000 },
  );
}
