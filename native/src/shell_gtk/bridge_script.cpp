/*
 * Builds the script that gives a page its `__PELKIN_SHELL__` object. A call is encoded as one JSON
 * text with the key, command and arguments, posted to the native side, and settled by `answerOf`,
 * which returns the value or throws the error. Events arrive through `deliver`, which looks up the
 * handler by the id that `registerHandler` gave out and does nothing if it has been removed. The
 * encoder treats undefined as JSON.stringify does: {a: undefined, b: [undefined]} goes out as
 * {"b":[null]}.
 */
#include "bridge_script.h"

#include "base/json.h"

namespace pelkin {

namespace {

// The values are placed as JSON literals; everything else is fixed text.
const char* kScript = R"JS((() => {
  const config = __CONFIG__;
  const head = '{"key":' + JSON.stringify(config.key) + ',"cmd":';

  // Arguments go as JSON text; what JSON cannot carry is refused here, with
  // the path of the offending value, rather than lost or left unanswered.
  class Refusal {
    constructor(path, what) {
      this.message = 'invalid invoke arguments: ' + path.join('.') + ' ' + what;
    }
  }
  const maxDepth = 512;
  // `path` holds the keys down to `value`, for a refusal's text, and `inside` the
  // objects around it, for the cycle check. Nothing else is made per value but the
  // text, so that a call costs the page little besides its own arguments.
  const encode = (value, path, inside) => {
    switch (typeof value) {
      case 'string':
        if (!value.isWellFormed()) throw new Refusal(path, 'holds a lone surrogate');
        return JSON.stringify(value);
      case 'boolean':
        return value ? 'true' : 'false';
      case 'number':
        if (!Number.isFinite(value)) throw new Refusal(path, 'is not a finite number');
        return JSON.stringify(value);
      case 'object':
        break;
      default:
        throw new Refusal(path, 'is a ' + typeof value);
    }
    if (value === null) return 'null';
    if (path.length > maxDepth) throw new Refusal(['args'], 'nest deeper than ' + maxDepth + ' levels');
    if (inside.includes(value)) throw new Refusal(path, 'refers back to itself');
    const isArray = Array.isArray(value);
    const proto = Object.getPrototypeOf(value);
    if (!isArray && proto !== Object.prototype && proto !== null)
      throw new Refusal(path, 'is a ' + Object.prototype.toString.call(value).slice(8, -1) + ' object');
    // A refusal abandons the whole call, so `path` and `inside` need no restoring then.
    inside.push(value);
    let text;
    if (isArray) {
      text = '[';
      for (let i = 0; i < value.length; i++) {
        path.push(i);
        text += (i ? ',' : '') + (value[i] === undefined ? 'null' : encode(value[i], path, inside));
        path.pop();
      }
      text += ']';
    } else {
      text = '{';
      for (const name of Object.keys(value)) {
        if (!name.isWellFormed()) throw new Refusal(path, 'has a key with a lone surrogate');
        if (value[name] === undefined) continue;
        path.push(name);
        text += (text.length > 1 ? ',' : '') + JSON.stringify(name) + ':' + encode(value[name], path, inside);
        path.pop();
      }
      text += '}';
    }
    inside.pop();
    return text;
  };
  // The answer is the JSON text the native side wrote, parsed here once, so
  // every object keeps its key order.
  const answerOf = (text) => {
    const answer = JSON.parse(text);
    if (answer.ok) return answer.value;
    throw answer.error;
  };
  const channel = window.webkit.messageHandlers.pelkin;
  const handlers = new Map();
  let nextHandler = 1;
  const shell = {
    isDesktop: true,
    label: config.label,
    platform: config.platform,
    invoke(cmd, args) {
      let message;
      try {
        const inside = [];
        message = head + encode(String(cmd), ['cmd'], inside) + ',"args":' +
          encode(args === undefined ? {} : args, ['args'], inside) + '}';
      } catch (e) {
        return Promise.reject(e instanceof Refusal ? e.message : 'invalid invoke arguments: ' + String(e));
      }
      return channel.postMessage(message).then(answerOf);
    },
    registerHandler(handler) {
      const id = nextHandler++;
      handlers.set(id, handler);
      return id;
    },
    unregisterHandler(id) {
      handlers.delete(id);
    },
    deliver(id, event, payload) {
      const handler = handlers.get(id);
      if (handler) handler(event, JSON.parse(payload));
    },
  };
  Object.defineProperty(window, '__PELKIN_SHELL__', { value: Object.freeze(shell) });

  // Frameless windows: an element marked as drag region moves the window; a
  // double click on it toggles maximise.
  const interactive = 'button, a, input, textarea, select, [role="button"], [data-no-drag]';
  document.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    const region = e.target.closest('[data-pelkin-drag-region]');
    if (!region || e.target.closest(interactive)) return;
    e.preventDefault();
    const command = e.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
    shell.invoke('plugin:window|' + command, {}).catch(() => {});
  });
})();
)JS";

}  // namespace

// The label is written into the text, so each window needs a script of its own. The key ends up in
// a constant inside the script's function and is put at the head of each message; the native side
// compares it before it looks at the command, so both must be given the same key.
std::string bridge_script(const std::string& label, const std::string& platform, const std::string& key) {
  // A private copy, since the template is shared by later calls. In the template, `path` starts as
  // ['args'] with length 1, so the arguments object is level 1, an object at level 512 still
  // passes and one at level 513 is refused.
  std::string script = kScript;
  // Building the object as JSON leaves quoting to the serialiser, so a quote or backslash in a
  // label cannot end the literal early.
  Json config = {{"label", label}, {"platform", platform}, {"key", key}};
  // The 10 is the length of "__CONFIG__" and must change with it. The first match is the one
  // replaced, so the placeholder has to stay ahead of any other use of that word; if it were
  // missing, `find` would give npos and `replace` would throw out_of_range.
  script.replace(script.find("__CONFIG__"), 10, to_text(config));
  return script;
}

}  // namespace pelkin
