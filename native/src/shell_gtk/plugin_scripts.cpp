/*
 * Hands back page JavaScript that swaps alert and confirm for calls through
 * window.__PELKIN_SHELL__; without that object it changes nothing, so the bridge has to run first.
 */
#include "plugin_scripts.h"

namespace pelkin {

const char* plugin_scripts() {
  return R"JS((() => {
  const shell = window.__PELKIN_SHELL__;
  if (!shell) return;
  const text = (value) => (value === undefined ? '' : String(value));

  // A native message box in place of the page's; confirm answers with a promise.
  window.alert = (message) => {
    shell.invoke('plugin:dialog|message', { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) =>
    shell.invoke('plugin:dialog|message', { message: text(message), buttons: 'OkCancel' }).catch(() => false);
})();
)JS";
}

}  // namespace pelkin
