#pragma once
// The commands that live in the dispatcher itself.
#include "lib/app.h"

namespace pelkin {

Outcome app_info(const App& app);
Outcome show_window(App& app);
Outcome hide_window(App& app);

}  // namespace pelkin
