#pragma once
// The plugin commands that need the GTK back end: shell open, dialogs,
// notifications and window state.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin {

class GtkShell;
std::vector<Command> gtk_plugin_commands(GtkShell& shell);

}  // namespace pelkin
