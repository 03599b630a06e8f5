/*
 * Ties windows, web views, media requests, the tray and shortcuts into one back end, and owns the
 * windows by label. Windows call back into the shell on closing, resizing, state changes and
 * destruction, and the last of these ends with the window object being deleted.
 */
#pragma once
// The GTK + WebKitGTK back end of the desktop shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/shell/backend.h"
#include "downloads.h"
#include "gobject_ptr.h"
#include "gtk_window.h"
#include "media_server.h"
#include "shortcut.h"
#include "tray.h"
#include "window_state.h"

namespace pelkin {

class GtkShell final : public ShellBackend {
 public:
  GtkShell(const CompiledContext& context, EventHub& events, const MediaFiles& media, ShellOptions options,
           PageCallSink on_call);
  ~GtkShell() override;

  int run(std::function<void()> on_ready) override;
  std::vector<Command> plugin_commands() override;

  Window* window(std::string_view label) override;
  void run_on_main(const std::function<void()>& work) override;
  void emit(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  Status notify(const std::string& title, const std::string& body) override;
  void exit(int status) override;
  void on_close_requested(std::function<void(Window&, CloseRequest&)> handler) override;
  Status register_shortcut(const std::string& accelerator, std::function<void(ShortcutState)> handler) override;
  Status create_tray(const TraySpec& spec, std::function<void(const TrayIconEvent&)> on_icon,
                     std::function<void(const std::string&)> on_menu) override;

  // From the windows, on the main thread.
  bool close_requested(GtkShellWindow& window);  // true keeps the window open
  // Deletes the window. `on_destroy` passes the window's own string, so `label` must not be read
  // once the window has been erased.
  void window_destroyed(const std::string& label);
  // Called when a configure event brings a new size, just before `window_changed` for the same
  // event; a plain move leads to `window_changed` alone.
  void window_resized(GtkShellWindow& window, int width, int height);
  void window_changed(GtkShellWindow& window);  // size, position or state

  // The window-state plugin's commands, on the main thread.
  Status save_window_state(std::uint32_t flags);
  Status restore_window_state(const std::string& label, std::uint32_t flags);

 private:
  void create_windows();
  WebKitWebView* create_view(const std::string& label);
  void deliver(std::string_view window, std::string_view event, const Json& payload);
  void page_message(const std::string& label, WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply);
  static void serve(WebKitURISchemeRequest* request, gpointer self);

  struct ViewBinding {  // what a view's signal handlers need; lives as long as the shell
    GtkShell* shell;
    std::string label;
    WebKitWebView* view;
  };

  // Both are held by reference, so the context and the hub must outlive the shell.
  const CompiledContext& context_;
  EventHub& events_;
  MediaServer media_;
  ShellOptions options_;
  PageCallSink on_call_;
  std::string invoke_key_;
  // Captures `this`, so the shell must stay at one address. The status of `notify` is dropped.
  DownloadNotice download_notice_ = [this](const std::string& title, const std::string& body) {
    (void)notify(title, body);
  };
  GObjectPtr<WebKitWebContext> web_context_;
  // `std::less<>` lets a `string_view` be looked up without building a string first.
  std::map<std::string, std::unique_ptr<GtkShellWindow>, std::less<>> windows_;
  // Held by pointer so that a binding given to a signal handler keeps its address when the vector
  // grows.
  std::vector<std::unique_ptr<ViewBinding>> bindings_;
  std::function<void(Window&, CloseRequest&)> close_handler_;
  WindowStateKeeper window_state_;
  std::unique_ptr<GlobalShortcut> shortcut_;
  std::unique_ptr<Tray> tray_;
  int exit_status_ = 0;
  bool running_ = false;
};

}  // namespace pelkin
