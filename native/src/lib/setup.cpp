/*
 * Registers the engine service, and makes a close request on the window labelled "login" exit with
 * code 0.
 */
#include "setup.h"

#include "../digital_human/service.h"

namespace pelkin {

void setup(App& app) { digital_human::register_engine_service(app); }

void register_window_events(App& app) {
  app.shell.on_close_requested([&app](Window& window, CloseRequest&) {
    if (window.label() == "login") app.shell.exit(0);
  });
}

}  // namespace pelkin
