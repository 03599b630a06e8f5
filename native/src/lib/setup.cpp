#include "setup.h"

namespace pelkin {

void setup(App&) {}

void register_window_events(App& app) {
  app.shell.on_close_requested([&app](Window& window, CloseRequest&) {
    if (window.label() == "login") app.shell.exit(0);
  });
}

}  // namespace pelkin
