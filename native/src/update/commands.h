#pragma once
// The update commands: `check_for_updates` answers with a compact JSON text,
// `install_update` downloads, verifies, installs and restarts.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "install.h"
#include "lib/app.h"
#include "lib/dispatcher.h"
#include "privileged_install.h"

namespace pelkin::update {

// Where updates come from and where they go.
struct UpdateSite {
  Json settings;  // the updater plugin's compiled settings
  std::string current_version;
  std::filesystem::path install;  // the install folder
  // Starts the swapped-in program in place of this one; returns only when that
  // failed, with the old folder back in place.
  std::function<Error(const Swapped& swapped)> restart;
  // What asks for administrator rights where the install folder is not this
  // user's: the running program's is always the system's own pkexec.
  std::filesystem::path pkexec = kPkexec;
};

// The running program's: its compiled settings, version and folder, and a real restart.
UpdateSite running_site(App& app);

Outcome check_for_updates(const UpdateSite& site);
// Null when nothing newer is offered; after a successful install it does not return.
Outcome install_update(const UpdateSite& site);

// The workers of the update commands: their waits (the update servers, the
// download, an administrator prompt left open) hold none of the shared ones.
class UpdateWorkers {
 public:
  WorkerPool& lane() { return lane_; }

 private:
  WorkerPool lane_{4};
};

// Registers the update commands' workers with the other shared states.
void register_update_workers(App& app);

// The entries of `check_for_updates` and `install_update` for the command
// table, run on the update workers.
std::vector<Command> commands();

// At start, before anything starts a child process: takes what a restart
// handed this program.
void receive_restart();
// Once the run time runs, before any page call is answered: removes (on a
// worker) what earlier updates left beside the install folder, all but an old
// folder still kept, unless another update is under way.
void finish_restart(App& app);
// After the first answered page call: this program has come up (its windows
// shown, its page answered), so the watcher of its restart is told, the old
// install folder is removed and the update lock is let go. Once that is done,
// `has_come_up` is true.
void came_up(App& app);
bool has_come_up();

}  // namespace pelkin::update
