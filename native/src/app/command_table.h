#pragma once
// The program's commands, joined from the features' lists.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin {

// Every command of the program, in one table.
const std::vector<Command>& command_table();

// Handles a call of one of the table's commands and returns true; returns
// false, leaving `reply` unanswered, for any other name.
bool invoke_handler(App& app, Invocation invocation, const Reply& reply);

}  // namespace pelkin
