#pragma once
// The update commands: `check_for_updates` answers with a compact JSON text,
// `install_update` downloads, verifies, installs and restarts.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/app.h"
#include "lib/dispatcher.h"

namespace pelkin::update {

// Where updates come from and where they go.
struct UpdateSite {
  Json settings;  // the updater plugin's compiled settings
  std::string current_version;
  std::filesystem::path install;  // the install folder
  // Starts `program` in place of this one; returns only when that failed.
  std::function<Error(const std::filesystem::path& program, const std::optional<std::filesystem::path>& replaced)>
      restart;
};

// The running program's: its compiled settings, version and folder, and a real restart.
UpdateSite running_site(App& app);

Outcome check_for_updates(const UpdateSite& site);
// Null when nothing newer is offered; after a successful install it does not return.
Outcome install_update(const UpdateSite& site);

// The entries of `check_for_updates` and `install_update` for the command table.
std::vector<Command> commands();

// At start: removes the install folder that the restart replaced, once this program runs.
void finish_restart(App& app);

}  // namespace pelkin::update
