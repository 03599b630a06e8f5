/*
 * Wraps a GTK top-level window around one web view and drives it for the shell. GTK signals reach
 * static handlers with the object as `self`; these cache what the event says and then call the
 * shell. Teardown can start from GTK, where `on_destroy` has the shell delete the object, or from
 * the destructor, which destroys the widget. Both ways disconnect the handlers first, so that no
 * signal reaches a deleted object.
 */
#include "gtk_window.h"

#include <cmath>

#include "base/fatal.h"
#include "gtk_shell.h"
#include "icon_sizes.h"

namespace pelkin {

namespace {

constexpr int kResizeBorder = 6;  // pixels at the edge of a frameless window that resize it

Status not_available(const char* what) { return fail(std::string("window has no native surface for ") + what); }

}  // namespace

GtkShellWindow::GtkShellWindow(GtkShell& shell, const WindowSpec& spec, WebKitWebView* view, const WindowIcon& icon)
    : shell_(shell), label_(spec.label), view_(view), resizable_(spec.resizable) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, spec.title.c_str());
  // The default size is rounded, so 800.6 becomes 801, while the limits below drop their fraction.
  gtk_window_set_default_size(window_, int(std::lround(spec.width)), int(std::lround(spec.height)));
  GdkGeometry hints{};
  int mask = 0;
  // A limit counts only when both its width and height are given. The mask tells GTK which fields
  // of `hints` to read, so the zeros left in the others are not taken as limits.
  if (spec.min_width && spec.min_height) {
    hints.min_width = int(*spec.min_width), hints.min_height = int(*spec.min_height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width && spec.max_height) {
    hints.max_width = int(*spec.max_width), hints.max_height = int(*spec.max_height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window_, nullptr, &hints, GdkWindowHints(mask));
  // GTK sizes a window that can't be resized by its size request, not by its default size, so the
  // size has to be asked for here as well.
  if (!spec.resizable) gtk_widget_set_size_request(GTK_WIDGET(window_), int(spec.width), int(spec.height));
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_decorated(window_, spec.decorations);
  gtk_window_set_keep_above(window_, spec.always_on_top);
  if (spec.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // `icon_at` keeps the pixbufs it returns, so only the list is freed below. Without an icon the
  // list stays null.
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 64, 128})
    if (GdkPixbuf* pixbuf = icon_at(icon, size)) icons = g_list_append(icons, pixbuf);
  gtk_window_set_icon_list(window_, icons);
  g_list_free(icons);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Showing the window later does not show its child, so the view is made visible here.
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  // These run before the view's own handlers for the same events, so returning TRUE keeps a press
  // or motion from the page.
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
}

GtkShellWindow::~GtkShellWindow() {
  // A null `window_` means `on_destroy` has already run. Otherwise the handlers go first, because
  // destroying the widget would call `on_destroy` and have the shell delete this object a second
  // time.
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // False lets GTK go on to destroy the window, which leads to `on_destroy`.
  bool prevented = false;
  run_on_main_guarded([&] { prevented = w->shell_.close_requested(*w); });
  return prevented;  // TRUE keeps the window
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // The window still emits state and configure events while GTK takes it down,
  // after this object is gone.
  g_signal_handlers_disconnect_by_data(w->window_, w);
  g_signal_handlers_disconnect_by_data(w->view_, w);
  // The destructor runs inside the call below; null tells it that the widget is already being
  // destroyed.
  w->window_ = nullptr;
  run_on_main_guarded([&] { w->shell_.window_destroyed(w->label_); });  // deletes w
}

gboolean GtkShellWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // The state queries and the edge tests read this copy, so they change when the window manager
  // reports a new state, not when one is requested.
  w->state_ = event->new_window_state;
  run_on_main_guarded([&] { w->shell_.window_changed(*w); });
  return FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Moves send this event too, so the size is compared with the last one seen. Going from 800x600
  // to 900x600 reports a resize; a move at 900x600 does not.
  if (event->width != w->width_ || event->height != w->height_) {
    w->width_ = event->width, w->height_ = event->height;
    run_on_main_guarded([&] { w->shell_.window_resized(*w, event->width, event->height); });
  }
  run_on_main_guarded([&] { w->shell_.window_changed(*w); });
  // FALSE lets GTK's own handler run, which lays the window out at its new size.
  return FALSE;
}

gboolean GtkShellWindow::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // A double click also arrives as an extra event of another type, after its two ordinary presses;
  // that one is skipped.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // Recorded before the edge test because `start_dragging` may be called after this event is gone.
  w->press_button_ = event->button;
  w->press_x_root_ = event->x_root, w->press_y_root_ = event->y_root;
  w->press_time_ = event->time;
  return w->begin_edge_resize(*event);  // FALSE lets the page have the press
}

gboolean GtkShellWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (!w->resizable_ || (w->state_ & GDK_WINDOW_STATE_MAXIMIZED)) return FALSE;
  int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  // In a view 800 wide, x below 6 is the left edge and x from 794 is the right.
  // `begin_edge_resize` uses the same bounds, so the cursor matches what a press will do.
  bool l = event->x < kResizeBorder, r = event->x >= width - kResizeBorder;
  bool t = event->y < kResizeBorder, b = event->y >= height - kResizeBorder;
  // Corners are tested before sides, which would otherwise match first. In an 800x600 view, (3,
  // 597) is left and bottom, giving "nesw-resize".
  const char* name = (t && l) || (b && r) ? "nwse-resize" : (t && r) || (b && l) ? "nesw-resize"
                     : (l || r)           ? "ew-resize"
                     : (t || b)           ? "ns-resize"
                                          : nullptr;
  if (name) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), name);
    gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
    // The GDK window keeps its own reference. The cursor is null when the theme lacks that name.
    if (cursor) g_object_unref(cursor);
    return TRUE;  // the page would set its own cursor over ours
  }
  return FALSE;
}

bool GtkShellWindow::begin_edge_resize(const GdkEventButton& event) {
  if (!resizable_ || event.button != 1 || (state_ & GDK_WINDOW_STATE_MAXIMIZED)) return false;
  int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  int height = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
  bool l = event.x < kResizeBorder, r = event.x >= width - kResizeBorder;
  bool t = event.y < kResizeBorder, b = event.y >= height - kResizeBorder;
  if (!(l || r || t || b)) return false;
  // An edge is known to be hit here, so with neither top nor bottom, "not left" means right.
  GdkWindowEdge edge = t ? (l ? GDK_WINDOW_EDGE_NORTH_WEST : r ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH)
                     : b ? (l ? GDK_WINDOW_EDGE_SOUTH_WEST : r ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH)
                         : (l ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST);
  gtk_window_begin_resize_drag(window_, edge, int(event.button), int(event.x_root), int(event.y_root), event.time);
  return true;
}

Status GtkShellWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  return done();
}

Status GtkShellWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
  return done();
}

Status GtkShellWindow::set_focus() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // The GDK window exists only once the widget has been realized, so a window that was never shown
  // fails here, as does a hidden one.
  if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(window_))) return not_available("focus");
  // Window managers may use this time to judge whether a user action asked for the focus. It is 0
  // outside an event, the same as `GDK_CURRENT_TIME`.
  guint32 time = gtk_get_current_event_time();
  gdk_window_raise(gdk);
  gdk_window_focus(gdk, time ? time : GDK_CURRENT_TIME);
  return done();
}

Status GtkShellWindow::unminimize() {
  gtk_window_deiconify(window_);
  return done();
}

Status GtkShellWindow::minimize() {
  gtk_window_iconify(window_);
  return done();
}

Status GtkShellWindow::maximize() {
  gtk_window_maximize(window_);
  return done();
}

Status GtkShellWindow::unmaximize() {
  gtk_window_unmaximize(window_);
  return done();
}

Status GtkShellWindow::toggle_maximize() {
  // Goes by the last reported state, so a second call before the window manager answers repeats
  // the first request.
  if (state_ & GDK_WINDOW_STATE_MAXIMIZED) return unmaximize();
  return maximize();
}

Status GtkShellWindow::center() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // An unrealized window has no monitor of its own, so the primary one is used; some displays name
  // no primary, hence the fallback to the first.
  GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return not_available("centring");
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  // For a work area at (0, 27) of 1920x1053 and an 800x600 window, this gives (560, 253).
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return done();
}

Status GtkShellWindow::start_dragging() {
  // GDK numbers buttons from 1, so 0 means the page has had no press yet.
  if (!press_button_) return fail("no pointer press to drag from");
  gtk_window_begin_move_drag(window_, int(press_button_), int(press_x_root_), int(press_y_root_), press_time_);
  return done();
}

Status GtkShellWindow::request_close() {
  // GTK sends the delete event later from the main loop, so this returns before `on_delete` has
  // asked the shell.
  gtk_window_close(window_);
  return done();
}

Status GtkShellWindow::destroy() {
  // Sends no delete event, so the close handler can't keep the window open.
  gtk_widget_destroy(GTK_WIDGET(window_));  // deletes this through on_destroy
  return done();
}

// A minimized window still counts as visible, since minimizing leaves the widget's visible flag
// set.
Result<bool> GtkShellWindow::is_visible() { return bool(gtk_widget_get_visible(GTK_WIDGET(window_))); }
Result<bool> GtkShellWindow::is_minimized() { return bool(state_ & GDK_WINDOW_STATE_ICONIFIED); }
Result<bool> GtkShellWindow::is_focused() {
  return bool(gtk_widget_get_visible(GTK_WIDGET(window_)) && gtk_window_is_active(window_));
}
Result<bool> GtkShellWindow::is_maximized() { return bool(state_ & GDK_WINDOW_STATE_MAXIMIZED); }
Result<bool> GtkShellWindow::is_fullscreen() { return bool(state_ & GDK_WINDOW_STATE_FULLSCREEN); }

}  // namespace pelkin
