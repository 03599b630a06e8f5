/*
 * Reloads a view's page when its web process ends, and ends a process that stays unresponsive. The
 * responsiveness handler starts or cancels a one-shot timer; when that runs out it terminates the
 * process, and the termination signal then leads to the reload. Handlers and timer share one Watch
 * per view.
 */
#include "web_process_watch.h"

#include "base/fatal.h"

namespace pelkin {

namespace {

// WebKit reports a busy page as unresponsive after a few seconds; a page that
// stays so this much longer is taken as hung.
constexpr guint kHangGraceSeconds = 10;

struct Watch {
  std::string label;
  guint hang_timer = 0;
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended after it stopped answering";
  }
  return "ended";
}

void stop_hang_timer(Watch& watch) {
  // GLib source ids are never 0, so 0 stands for no pending timer.
  if (watch.hang_timer) g_source_remove(watch.hang_timer);
  watch.hang_timer = 0;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  stop_hang_timer(watch);
  write_report("[Pelkin] web process of window \"" + watch.label + "\" " + reason_text(reason) + "; reloading the page");
  webkit_web_view_reload(view);
}

void on_responsive(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    stop_hang_timer(watch);
    return;
  }
  // A repeated report leaves the running timer alone, so the grace period counts from the first
  // one.
  if (watch.hang_timer) return;
  write_report("[Pelkin] web process of window \"" + watch.label + "\" is not answering");
  watch.hang_timer = g_timeout_add_seconds(kHangGraceSeconds, +[](gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto& watch = *static_cast<Watch*>(g_object_get_data(G_OBJECT(view), "pelkin-web-process-watch"));
    // Cleared before the process is ended, because on_terminated calls stop_hang_timer, which must
    // not remove the source that is running this callback.
    watch.hang_timer = 0;
    webkit_web_view_terminate_web_process(view);  // "web-process-terminated" reloads it
    return gboolean(G_SOURCE_REMOVE);
  }, view);
}

}  // namespace

void watch_web_process(WebKitWebView* view, const std::string& label) {
  // Call this once per view: setting the same key again would free the first Watch while the first
  // handlers still point to it.
  auto* watch = new Watch{label};
  // Owned by the view, so the timer and the handlers never outlive it.
  g_object_set_data_full(G_OBJECT(view), "pelkin-web-process-watch", watch, +[](gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    stop_hang_timer(*watch);
    delete watch;
  });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), watch);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive), watch);
}

}  // namespace pelkin
