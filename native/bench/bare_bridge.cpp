// Benchmark baseline: the round trip of a bare WebKit reply handler, with no
// dispatcher, permission check or JSON envelope in between. Prints mean and p99.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

const char* kPage = R"(<!doctype html><script>
  (async () => {
    const n = 10000, times = [];
    for (let i = 0; i < n; i++) {
      const t = performance.now();
      await window.webkit.messageHandlers.bare.postMessage({ i });
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    const mean = times.reduce((a, b) => a + b, 0) / n;
    window.webkit.messageHandlers.done.postMessage(JSON.stringify({ mean, p99: times[Math.floor(n * 0.99)] }));
  })();
</script>)";

gboolean on_bare(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_from_json(jsc_value_get_context(value), "{\"ok\":true}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

gboolean on_done(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer) {
  char* text = jsc_value_to_string(value);
  std::printf("%s\n", text);
  g_free(text);
  gtk_main_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "done", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bare", G_CALLBACK(on_bare), nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::done", G_CALLBACK(on_done), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "http://bench.invalid/");
  gtk_main();
  return 0;
}
