/*
 * Checks the origin first, then the label against each glob until one matches; a grant without
 * patterns allows no window.
 */
#include "command_grant.h"

#include <fnmatch.h>

namespace pelkin {

bool grant_allows(const CommandGrant& grant, std::string_view window, bool local_origin) {
  if (grant.local_origin_only && !local_origin) return false;
  std::string label(window);
  for (const auto& pattern : grant.window_patterns)
    if (fnmatch(pattern.c_str(), label.c_str(), 0) == 0) return true;
  return false;
}

}  // namespace pelkin
