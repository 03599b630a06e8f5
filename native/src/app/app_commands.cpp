/*
 * Answers page calls that report the program's name, version and platform or show and hide "main".
 * Window results are dropped and a missing window is skipped, so show and hide answer null either
 * way.
 */
#include "app_commands.h"

namespace pelkin {

Outcome app_info(const App& app) {
  const auto& config = app.context.config;
  return Json{{"name", config.product_name},
              {"version", config.version},
              {"platform", config.platform},
              {"is_desktop", true}};
}

Outcome show_window(App& app) {
  if (Window* main = app.shell.window("main")) {
    (void)main->show();
    (void)main->set_focus();
    (void)main->unminimize();
  }
  return Json(nullptr);
}

Outcome hide_window(App& app) {
  if (Window* main = app.shell.window("main")) (void)main->hide();
  return Json(nullptr);
}

}  // namespace pelkin
