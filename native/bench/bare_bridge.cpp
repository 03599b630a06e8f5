// Benchmark baseline: the round trip of a bare WebKit reply handler, with no
// dispatcher, permission check or JSON envelope in between, on the program's
// drawing path. The measuring script comes as the first argument, the same one
// the program's bridge is measured with: `(call) => Promise<figures>`. The page
// stays up between rounds, as the program's does: "ready" is printed once the
// page has loaded, then each line on standard input runs one round, whose
// figures are printed as one line of JSON. The end of standard input ends it.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "shell_gtk/renderer_choice.h"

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
  std::fflush(stdout);
  g_free(text);
  return FALSE;
}

gboolean on_input(gint fd, GIOCondition, gpointer view) {
  char buffer[256];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  for (ssize_t i = 0; i < got; ++i)
    if (buffer[i] == '\n')
      webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "round()", -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  pelkin::choose_renderer();
  gtk_init(&argc, &argv);
  pelkin::settle_motion();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MEASURING-SCRIPT\n", argv[0]);
    return 2;
  }
  std::string page =
      "<!doctype html><script>const measure = (" + std::string(argv[1]) +
      ");\n"
      "const done = window.webkit.messageHandlers.done;\n"
      "window.round = () => measure((message) => window.webkit.messageHandlers.bare.postMessage(message))"
      ".then((figures) => done.postMessage(JSON.stringify(figures)));\n"
      "done.postMessage('ready');"
      "</script>";
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "done", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bare", G_CALLBACK(on_bare), nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::done", G_CALLBACK(on_done), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  pelkin::apply_drawing(WEBKIT_WEB_VIEW(view), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "http://bench.invalid/");
  g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP), on_input, view);
  gtk_main();
  return 0;
}
