#include "fs_plugin.h"

#include <algorithm>

#include "../../config/command_grant.h"

namespace pelkin {

bool fs_plugin(const std::string& command, const PluginCall& call) {
  const auto& granted = granted_plugin_commands("fs");
  if (std::none_of(granted.begin(), granted.end(), [&](const char* c) { return command == c; })) return false;
  auto path = call.args.optional_text("path");
  call.reply(fail("forbidden path: " + (path && *path ? **path : std::string())));
  return true;
}

}  // namespace pelkin
