#pragma once
// The road of one page call: its entry in the command table, that entry's
// grant, then the entry itself, with the shell's texts for names that match
// nothing.
#include <vector>

#include "lib/dispatcher.h"
#include "lib/shell/page_call.h"

namespace pelkin {

void handle_page_call(const std::vector<Command>& table, App& app, PageCall call, const Reply& reply);

}  // namespace pelkin
