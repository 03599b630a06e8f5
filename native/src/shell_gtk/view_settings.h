#pragma once
// The web settings every window's view gets.
#include <webkit2/webkit2.h>

namespace pelkin {

// A hidden window's page keeps its timers at full rate: "main" hidden to the
// tray still polls and answers events as when shown.
void apply_view_settings(WebKitWebView* view);

}  // namespace pelkin
