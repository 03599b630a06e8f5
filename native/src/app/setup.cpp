#include "setup.h"

#include <memory>

#include "base/fatal.h"
#include "digital_human/service.h"
#include "lib/data_dir.h"
#include "main_shortcut.h"
#include "ssh/ssh_manager.h"
#include "update/commands.h"
#include "window_events.h"

namespace pelkin {

namespace {

TraySpec tray_spec() {
  return TraySpec{"Pelkin — 珀岚智能",
                  {{"show", "显示 Pelkin"}, {"check_update", "检查更新…"}, {"", ""}, {"quit", "退出 Pelkin"}},
                  false};
}

}  // namespace

void setup(App& app) {
  // The SSH host store, the engine service state and the update workers come first, before the shortcut and the tray.
  // SSH manager: saved hosts read once, passwords dropped, no sessions yet.
  auto hosts_file = app_data_dir(app.context.config.identifier) / "ssh_hosts.json";
  app.states.manage(std::make_shared<ssh::SshManager>(ssh::HostStore::load(hosts_file)));
  digital_human::register_engine_service(app);
  update::register_update_workers(app);

  auto way_back = std::make_shared<WayBack>();
  auto shortcut =
      app.shell.register_shortcut(kMainShortcut, [&app](ShortcutState state) { toggle_main_window(app, state); });
  if (shortcut) {
    way_back->shortcut = true;
  } else {
    write_report("[Pelkin] 注册全局快捷键失败: " + shortcut.error());
  }
  auto tray = app.shell.create_tray(
      tray_spec(), [&app](const TrayIconEvent& event) { on_tray_icon_event(app, event); },
      [&app](const std::string& item) { on_tray_menu_event(app, item); });
  if (tray) {
    way_back->tray = true;
  } else {
    write_report("[Pelkin] 托盘创建失败（不影响启动）: " + tray.error());
  }
  app.states.manage(std::move(way_back));
}

void register_window_events(App& app) {
  app.shell.on_close_requested(
      [&app](Window& window, CloseRequest& request) { on_window_event(app, window, request); });
}

}  // namespace pelkin
