// Benchmark baseline: the round trip of a bare WebKit reply handler, with no
// dispatcher, permission check or JSON envelope in between. The measuring
// script comes as the first argument, the same one the program's bridge is
// measured with: `(call) => Promise<figures>`; the figures are printed as JSON.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MEASURING-SCRIPT\n", argv[0]);
    return 2;
  }
  std::string page = "<!doctype html><script>(" + std::string(argv[1]) +
                     ")((message) => window.webkit.messageHandlers.bare.postMessage(message))"
                     ".then((figures) => window.webkit.messageHandlers.done.postMessage(JSON.stringify(figures)));"
                     "</script>";
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "done", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bare", G_CALLBACK(on_bare), nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::done", G_CALLBACK(on_done), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "http://bench.invalid/");
  gtk_main();
  return 0;
}
