#pragma once
// Which plugin commands the page may call, per window. The system's own
// commands (plain names) are not in the table and are always allowed.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../lib/result.h"

namespace pelkin {

struct CommandGrant {
  bool local_origin_only = true;
  std::vector<std::string> window_patterns;  // glob over the whole label
};

struct PermissionTable {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // key: "plugin:<plugin>|<command>"
  std::map<std::string, std::vector<CommandGrant>> denied;

  // Whether the page of `window`, served from a local origin or not, may call `command`.
  Status check(std::string_view command, std::string_view window, bool local_origin) const;
};

PermissionTable build_permission_table();

}  // namespace pelkin
