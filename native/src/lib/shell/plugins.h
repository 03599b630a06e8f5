#pragma once
// The shell's page-callable commands ("plugin:<name>|<command>") that every
// back end answers alike: the window controls, events and the file system.
// They run on the main thread, where page calls arrive.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin {

std::vector<Command> plugin_commands();

}  // namespace pelkin
