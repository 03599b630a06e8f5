#pragma once
// Work that must happen when the program ends, whichever way it ends: the
// children it started are ended with it.
#include <functional>

namespace pelkin {

void on_shutdown(std::function<void()> work);
void run_shutdown_hooks();

}  // namespace pelkin
