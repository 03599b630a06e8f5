/*
 * Carries window state between a file and the GTK windows, keyed by window label. The file is read
 * once at construction; recording touches only live_, and save merges that into saved_ before
 * writing. A window created again in the same run is therefore restored from the file or the last
 * save, not from the latest recording.
 */
#include "window_state.h"

namespace pelkin {

namespace {

std::vector<ScreenArea> monitors(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  std::vector<ScreenArea> areas;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle r;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
    areas.push_back({r.x, r.y, r.width, r.height});
  }
  return areas;
}

}  // namespace

// saved_ reads through the member file_, as the parameter is already moved from; this relies on
// file_ being declared first.
WindowStateKeeper::WindowStateKeeper(std::filesystem::path file)
    : file_(std::move(file)), saved_(read_window_states(file_)) {}

void WindowStateKeeper::restore(GtkShellWindow& window, std::uint32_t flags) {
  auto it = saved_.find(window.label());
  if (it == saved_.end()) return;
  const SavedWindowState& s = it->second;
  GtkWindow* w = window.gtk();
  if ((flags & kStateDecorations)) gtk_window_set_decorated(w, s.decorated);
  if ((flags & kStateSize) && window.resizable() && s.width > 0 && s.height > 0)
    gtk_window_resize(w, s.width, s.height);
  // A position off every monitor (a screen since removed) would leave the window out of reach.
  if ((flags & kStatePosition) && position_on_a_monitor(s, monitors(w))) {
    // Clears a placement rule such as centring, which could otherwise override the move.
    gtk_window_set_position(w, GTK_WIN_POS_NONE);
    gtk_window_move(w, s.x, s.y);
  }
  if (flags & kStateMaximized) {
    if (s.maximized)
      gtk_window_maximize(w);
    else
      gtk_window_unmaximize(w);
  }
  if (flags & kStateFullscreen) {
    if (s.fullscreen)
      gtk_window_fullscreen(w);
    else
      gtk_window_unfullscreen(w);
  }
}

void WindowStateKeeper::record(GtkShellWindow& window) {
  GtkWindow* w = window.gtk();
  // An unmapped window is skipped, so hiding one keeps its last shown geometry.
  if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w))) return;
  SavedWindowState& s = live_[window.label()];
  s.maximized = window.is_maximized().ok() && *window.is_maximized();
  s.fullscreen = window.is_fullscreen().ok() && *window.is_fullscreen();
  s.visible = true;
  s.decorated = gtk_window_get_decorated(w);
  if (!s.maximized && !s.fullscreen) {  // keep the geometry to go back to
    gtk_window_get_size(w, &s.width, &s.height);
    gtk_window_get_position(w, &s.x, &s.y);
  }
}

Status WindowStateKeeper::save(const std::vector<GtkShellWindow*>& live, std::uint32_t flags) {
  for (GtkShellWindow* window : live) {
    // Visibility is read afresh because record only ever stores true. Windows that are no longer
    // live keep their last value.
    auto it = live_.find(window->label());
    if (it != live_.end()) it->second.visible = gtk_widget_get_visible(GTK_WIDGET(window->gtk()));
  }
  for (const auto& [label, state] : live_) {
    // A label new to saved_ takes the whole state whatever `flags` says; a known one takes only
    // the flagged parts.
    auto [entry, fresh] = saved_.try_emplace(label, state);
    if (!fresh) merge_window_state(entry->second, state, flags);
  }
  return write_window_states(file_, saved_);
}

}  // namespace pelkin
