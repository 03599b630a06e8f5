#pragma once
// Where the program keeps its own files.
#include <filesystem>
#include <string>

namespace pelkin {

// $XDG_DATA_HOME (default ~/.local/share) joined with the application
// identifier; "." when no home directory can be found. Neither created nor checked.
std::filesystem::path app_data_dir(const std::string& identifier);

// $XDG_CONFIG_HOME (default ~/.config) joined with the identifier, likewise.
std::filesystem::path app_config_dir(const std::string& identifier);

}  // namespace pelkin
