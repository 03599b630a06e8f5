/*
 * Pairs one GTK top-level with one web view behind the `Window` interface. The static members are
 * signal handlers that get the object as `self`, so it must stay at one address while they are
 * connected.
 */
#pragma once
// One top-level window with its web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "config/compiled_context.h"
#include "lib/shell/shell.h"

namespace pelkin {

// Only declared, because gtk_shell.h includes this header.
class GtkShell;

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(GtkShell& shell, const WindowSpec& spec, WebKitWebView* view, const WindowIcon& icon);
  ~GtkShellWindow() override;

  const std::string& label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status unminimize() override;
  Status minimize() override;
  Status maximize() override;
  Status unmaximize() override;
  Status toggle_maximize() override;
  Status center() override;
  Status start_dragging() override;
  Status request_close() override;
  // The object is deleted before this returns, so the caller must not use its pointer again.
  Status destroy() override;
  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Result<bool> is_focused() override;
  Result<bool> is_maximized() override;
  Result<bool> is_fullscreen() override;

  // Null once GTK has begun to destroy the window.
  GtkWindow* gtk() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool resizable() const { return resizable_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  // True when a resize has started and the page should not get the press.
  bool begin_edge_resize(const GdkEventButton& event);

  // Must outlive the window, whose signal handlers call it.
  GtkShell& shell_;
  std::string label_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;  // child of window_
  bool resizable_ = true;
  // From the last window-state event; before the first, the window counts as neither minimized,
  // maximized nor fullscreen.
  GdkWindowState state_ = GdkWindowState(0);
  // The last configured size; starting at zero makes the first configure event count as a resize.
  int width_ = 0, height_ = 0;
  // The last press on the page, for dragging the frameless window from it.
  guint press_button_ = 0;
  double press_x_root_ = 0, press_y_root_ = 0;
  guint32 press_time_ = 0;
};

}  // namespace pelkin
