#pragma once
// Page scripts of the dialog and shell plugins, injected after the bridge.
#include <string>

namespace pelkin {

// alert and confirm become native dialogs; links to web, e-mail and telephone
// addresses that open in a new target go to the system.
const char* plugin_scripts();

}  // namespace pelkin
