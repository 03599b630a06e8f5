#pragma once
#include <string>

namespace pelkin {

// The document-start script that announces the shell to the page: the window
// label, the per-run invoke key, the command channel and event delivery.
std::string bridge_script(const std::string& label, const std::string& platform, const std::string& key);

}  // namespace pelkin
