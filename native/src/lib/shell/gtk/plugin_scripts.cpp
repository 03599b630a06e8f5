/*
 * Holds a page script that sends alert, confirm and clicks on "_blank" links to native commands
 * through window.__PELKIN_SHELL__, and does nothing where that object is not defined.
 */
#include "plugin_scripts.h"

namespace pelkin {

// The click listener reads link.href, which the browser has already resolved to a full address, so
// a relative link is tested with its page's scheme. A failed confirm call counts as false.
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

  document.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || !(e.target instanceof Element)) return;
    const link = e.target.closest('a[href]');
    if (!link || link.target !== '_blank') return;
    const href = link.href;
    if (!/^(https?:\/\/|mailto:|tel:)/i.test(href)) return;
    e.preventDefault();
    shell.invoke('plugin:shell|open', { path: href }).catch(() => {});
  });
})();
)JS";
}

}  // namespace pelkin
