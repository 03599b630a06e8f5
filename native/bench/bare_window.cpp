// Benchmark baseline for memory: one bare GTK window with a web view showing a
// built page from a folder, on the same drawing path as the program and with
// WebKit's defaults otherwise.
// Usage: bench_bare_window DIST_DIR [PATH]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell_gtk/renderer_choice.h"

namespace {

// The suffix test is case-sensitive, so "/logo.svg" gives image/svg+xml while "/logo.SVG" falls
// through to the generic type.
const char* type_of(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".json", "application/json"}, {".woff2", "font/woff2"}, {".wasm", "application/wasm"},
  };
  for (const auto& [ext, type] : types)
    if (g_str_has_suffix(path.c_str(), ext)) return type;
  return "application/octet-stream";
}

// Maps the request path onto the folder in root. An empty path, "/" or one containing ".." becomes
// the index page before the join, so "/assets/app.js" reads root + "/assets/app.js" and "/../x"
// reads root + "/index.html".
void serve(WebKitURISchemeRequest* request, gpointer root) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/" || path.find("..") != std::string::npos) path = "/index.html";
  std::string file = static_cast<const char*>(root) + path;
  gchar* bytes = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(file.c_str(), &bytes, &size, nullptr)) {
    // A path with no readable file, such as a page route "/chat", gets the index page. Reassigning
    // file matters too: type_of below then yields text/html, not application/octet-stream.
    file = static_cast<const char*>(root) + std::string("/index.html");
    g_file_get_contents(file.c_str(), &bytes, &size, nullptr);
  }
  // The stream takes over bytes and frees them with g_free, so nothing here may free them. The two
  // unrefs at the end drop only this function's own references.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, gssize(size), g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(size));
  webkit_uri_scheme_response_set_content_type(response, type_of(file));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pelkin::choose_renderer();
  gtk_init(&argc, &argv);
  pelkin::settle_motion();
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, argv[1], nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // Both properties can be set only at construction; the context ties the view to the scheme
  // registered above. The view keeps its own reference to ucm, so the local one is dropped below.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  pelkin::apply_drawing(WEBKIT_WEB_VIEW(view), nullptr);
  g_object_unref(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  std::string uri = std::string("bare://app.invalid/") + (argc > 2 ? argv[2] : "index.html");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_main();
  return 0;
}
