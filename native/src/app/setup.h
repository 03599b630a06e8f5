#pragma once
// Start-up work inside the event loop, and the window-event hook.
#include "lib/app.h"

namespace pelkin {

// Runs once on the main thread when the event loop starts, after the windows exist.
void setup(App& app);
void register_window_events(App& app);

}  // namespace pelkin
