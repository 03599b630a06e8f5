#pragma once
// Reading a grant: who may call a command, and the plugins' granted names.
#include <string_view>
#include <vector>

#include "permission_table.h"

namespace pelkin {

// The grant of every page-callable command: both windows, the program's own page only.
inline const CommandGrant kWindowsGrant{true, {"login", "main"}};

bool grant_allows(const CommandGrant& grant, std::string_view window, bool local_origin);

// The granted commands of one plugin, by their short names.
const std::vector<const char*>& granted_plugin_commands(std::string_view plugin);

}  // namespace pelkin
