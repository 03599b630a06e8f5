#pragma once
// Who may call a command: the grant every entry of the command table carries.
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

struct CommandGrant {
  bool local_origin_only = true;
  std::vector<std::string> window_patterns;  // glob over the whole label
};

// The grant of every page-callable command: both windows, the program's own page only.
inline const CommandGrant kWindowsGrant{true, {"login", "main"}};

bool grant_allows(const CommandGrant& grant, std::string_view window, bool local_origin);

}  // namespace pelkin
