#pragma once
// The file-system plugin. The page is granted its read commands, but its scope
// holds no path, so every call is refused.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin {

std::vector<Command> fs_commands();

}  // namespace pelkin
