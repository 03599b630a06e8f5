#pragma once
// The program's command table as the tests call it: every list but a display
// back end's own plugin commands.
#include "app/command_table.h"

namespace pelkin::testing {

inline const std::vector<Command>& program_commands() {
  static const std::vector<Command> table = command_table({});
  return table;
}

}  // namespace pelkin::testing
