#pragma once
// The tray icon with its menu. A StatusNotifierItem served on the session bus
// delivers left clicks as clicks; an XEmbed icon is the fallback for panels
// that only have an XEmbed system tray.
#include <functional>
#include <memory>
#include <string>

#include "config/compiled_context.h"
#include "lib/shell/shell.h"

namespace pelkin {

class Tray {
 public:
  virtual ~Tray() = default;
};

struct TrayHandlers {
  std::function<void(const TrayIconEvent&)> on_icon;
  std::function<void(const std::string& item_id)> on_menu;
};

// Fails when no StatusNotifierWatcher takes the item.
Result<std::unique_ptr<Tray>> create_sni_tray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers);
// Fails when no XEmbed system tray manages the screen.
Result<std::unique_ptr<Tray>> create_xembed_tray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers);

}  // namespace pelkin
