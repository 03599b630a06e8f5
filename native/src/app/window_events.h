#pragma once
// The tray-resident behaviour: closing "main" hides it, closing "login" ends
// the program, the tray and the shortcut bring "main" back. All four handlers
// run on the main thread.
#include <string>

#include "lib/app.h"

namespace pelkin {

// What the setup hook could give the user for bringing a hidden "main" back.
struct WayBack {
  bool tray = false;
  bool shortcut = false;
};

// The close-to-tray notification.
inline constexpr const char* kCloseToTrayTitle = "Pelkin";
std::string close_to_tray_body();

void on_window_event(App& app, Window& window, CloseRequest& request);
void on_tray_icon_event(App& app, const TrayIconEvent& event);
void on_tray_menu_event(App& app, const std::string& item_id);
void toggle_main_window(App& app, ShortcutState state);

}  // namespace pelkin
