#pragma once
// The road of one page call: the permission check, then a plugin command or
// the dispatcher, with the shell's texts for names that match nothing.
#include "lib/app.h"
#include "lib/reply.h"
#include "lib/shell/page_call.h"

namespace pelkin {

void handle_page_call(App& app, PageCall call, const Reply& reply);

}  // namespace pelkin
