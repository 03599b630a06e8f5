// The one table of the program's commands. A command is added here when it is built.
#include "app_commands.h"
#include "dispatcher.h"

namespace pelkin {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"app_info", RunOn::main_thread, [](App& app, const Invocation&) -> Outcome { return app_info(app); }},
      {"show_window", RunOn::main_thread, [](App& app, const Invocation&) { return show_window(app); }},
      {"hide_window", RunOn::main_thread, [](App& app, const Invocation&) { return hide_window(app); }},
  };
  return table;
}

}  // namespace pelkin
