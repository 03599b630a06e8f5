/*
 * Builds the script that connects a page to the native side. bridge_script puts the label,
 * platform and key into the fixed text, and the script then defines a frozen
 * window.__PELKIN_SHELL__. Its invoke posts a command with the key to the "pelkin" message handler
 * and turns the text that comes back into a value or a thrown error. Events travel the other way:
 * deliver looks up a handler by the number registerHandler gave out and drops the event when that
 * number is gone.
 */
#include "bridge_script.h"

#include "../../json.h"

namespace pelkin {

namespace {

// The values are placed as JSON literals; everything else is fixed text.
const char* kScript = R"JS((() => {
  const config = __CONFIG__;
  const key = config.key;
  const channel = window.webkit.messageHandlers.pelkin;
  const handlers = new Map();
  let nextHandler = 1;
  const shell = {
    isDesktop: true,
    label: config.label,
    platform: config.platform,
    invoke(cmd, args) {
      // The answer is the JSON text the native side wrote, parsed here once, so
      // every object keeps its key order.
      return channel.postMessage({ key, cmd: String(cmd), args: args === undefined ? {} : args }).then((text) => {
        const answer = JSON.parse(text);
        if (answer.ok) return answer.value;
        throw answer.error;
      });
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

std::string bridge_script(const std::string& label, const std::string& platform, const std::string& key) {
  std::string script = kScript;
  Json config = {{"label", label}, {"platform", platform}, {"key", key}};
  // 10 is the length of "__CONFIG__". The placeholder must stay in kScript, since replace throws
  // when find returns npos. As JSON, a quote in a label arrives escaped and cannot end the
  // script's literal.
  script.replace(script.find("__CONFIG__"), 10, to_text(config));
  return script;
}

}  // namespace pelkin
