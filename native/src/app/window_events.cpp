/*
 * Turns close requests, tray clicks, tray menu items and the global shortcut into showing, hiding
 * or minimizing "main", or into ending the program. The handlers keep no state of their own: they
 * ask the window afresh each time, and a close request also looks up the WayBack that setup
 * stored.
 */
#include "window_events.h"

#include "main_shortcut.h"

namespace pelkin {

namespace {

void show_focus_unminimize(Window& window) {
  (void)window.show();
  (void)window.set_focus();
  (void)window.unminimize();
}

// One of the two ways is enough. With no WayBack stored, which is so until the end of setup, the
// answer is true and a close hides the window.
bool way_back_exists(const App& app) {
  const WayBack* way = app.states.find<WayBack>();
  return !way || way->tray || way->shortcut;
}

}  // namespace

std::string close_to_tray_body() {
  return std::string("Pelkin 已最小化到后台，点击托盘图标或按 ") + kMainShortcut + " 唤醒";
}

void on_window_event(App& app, Window& window, CloseRequest& request) {
  if (window.label() == "main") {
    request.prevent();
    // Hidden with neither tray icon nor shortcut, it could never be brought back.
    if (!way_back_exists(app)) {
      (void)window.minimize();
      return;
    }
    (void)window.hide();
    (void)app.shell.notify(kCloseToTrayTitle, close_to_tray_body());
  } else if (window.label() == "login") {
    // The hand-over closes "login" without a close request, so every one
    // that arrives here is the user's.
    app.shell.exit(0);
  }
}

void on_tray_icon_event(App& app, const TrayIconEvent& event) {
  if (event.button != MouseButton::left) return;
  Window* main = app.shell.window("main");
  if (!main) return;
  // Only the release counts, so the press and release of one click toggle the window once.
  if (event.kind == TrayIconEvent::Kind::click && event.state == ButtonState::released) {
    auto visible = main->is_visible();
    if (visible && *visible) {
      (void)main->hide();
    } else {
      (void)main->show();
      (void)main->set_focus();
    }
  } else if (event.kind == TrayIconEvent::Kind::double_click) {
    show_focus_unminimize(*main);
  }
}

void on_tray_menu_event(App& app, const std::string& item_id) {
  if (item_id == "quit") {
    app.shell.exit(0);
    return;
  }
  // Other ids, such as the separator's empty one, stop here before any window is touched.
  if (item_id != "show" && item_id != "check_update") return;
  Window* main = app.shell.window("main");
  if (!main) return;
  if (item_id == "show") {
    show_focus_unminimize(*main);
  } else {
    app.shell.emit("check-update", Json(nullptr));
    (void)main->show();
    (void)main->set_focus();
  }
}

void toggle_main_window(App& app, ShortcutState state) {
  if (state != ShortcutState::pressed) return;
  Window* main = app.shell.window("main");
  if (!main) return;
  auto visible = main->is_visible();
  auto minimized = main->is_minimized();
  // Visible but minimized still counts as away and is brought back; visible and not minimized is
  // hidden. An unreadable visibility counts as hidden, an unreadable minimized state as not
  // minimized.
  if (!(visible && *visible) || (minimized && *minimized)) {
    show_focus_unminimize(*main);
  } else {
    (void)main->hide();
  }
}

}  // namespace pelkin
