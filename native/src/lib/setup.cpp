#include "setup.h"

#include "data_dir.h"
#include "ssh/connections.h"

namespace pelkin {

void setup(App& app) {
  // SSH manager: saved hosts read once, passwords dropped, no sessions yet.
  auto hosts_file = app_data_dir(app.context.config.identifier) / "ssh_hosts.json";
  app.states.manage(std::make_shared<ssh::SshManager>(ssh::HostStore::load(hosts_file)));
}

void register_window_events(App& app) {
  app.shell.on_close_requested([&app](Window& window, CloseRequest&) {
    if (window.label() == "login") app.shell.exit(0);
  });
}

}  // namespace pelkin
