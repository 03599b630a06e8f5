#include "fs_plugin.h"

#include <set>

namespace pelkin {

bool fs_plugin(const std::string& command, const PluginCall& call) {
  static const std::set<std::string> commands = {"exists",
                                                 "mkdir",
                                                 "read_dir",
                                                 "read_file",
                                                 "read_text_file",
                                                 "read_text_file_lines",
                                                 "read_text_file_lines_next"};
  if (!commands.contains(command)) return false;
  auto path = call.args.optional_text("path");
  call.reply(fail("forbidden path: " + (path && *path ? **path : std::string())));
  return true;
}

}  // namespace pelkin
