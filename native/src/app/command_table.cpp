// The one table of the program's commands: the app's own, joined with each
// feature's list and the shell's plugin commands.
#include "command_table.h"

#include "app_commands.h"
#include "digital_human/commands.h"
#include "lib/shell/plugins.h"
#include "lib/typed_command.h"
#include "login_commands.h"
#include "ssh/commands.h"
#include "update/commands.h"

namespace pelkin {

namespace {

// The window and login commands of the app itself.
std::vector<Command> app_commands() {
  return {
      command("app_info", RunOn::main_thread, &app_info),
      command("show_window", RunOn::main_thread, &show_window),
      command("hide_window", RunOn::main_thread, &hide_window),
      command("transition_to_main", RunOn::task, &transition_to_main, "payload"),
      command("is_main_window_active", RunOn::task, &is_main_window_active),
      command("send_native_notification", RunOn::task, &send_native_notification, "title", "body"),
  };
}

std::vector<Command> join(std::initializer_list<std::vector<Command>> lists) {
  std::vector<Command> table;
  for (const auto& list : lists) table.insert(table.end(), list.begin(), list.end());
  return table;
}

}  // namespace

std::vector<Command> command_table(const std::vector<Command>& back_end) {
  return join({app_commands(), digital_human::engine_commands(), digital_human::job_commands(), ssh::commands(),
               update::commands(), plugin_commands(), back_end});
}

}  // namespace pelkin
