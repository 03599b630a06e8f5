#pragma once
// The program's commands, joined from the features' and the shell's lists.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin {

// Every command of the program in one table, each entry with its grant: the
// app's own, each feature's, the shell's plugin commands and `back_end`'s. A
// page call reaches only what this table holds.
std::vector<Command> command_table(const std::vector<Command>& back_end);

}  // namespace pelkin
