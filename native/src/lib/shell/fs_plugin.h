#pragma once
// The file-system plugin. The page is granted its commands, but its scope
// holds no path, so every call is refused.
#include <string>

#include "plugins.h"

namespace pelkin {

bool fs_plugin(const std::string& command, const PluginCall& call);

}  // namespace pelkin
