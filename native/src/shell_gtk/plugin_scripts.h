#pragma once
// The dialog plugin's page script, injected after the bridge.
#include <string>

namespace pelkin {

// alert and confirm become native dialogs.
const char* plugin_scripts();

}  // namespace pelkin
