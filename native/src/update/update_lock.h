#pragma once
// Who is updating an install folder: an exclusive lock (flock) on the file
// ".{name}.lock" beside it, which only its owner can open. Whoever installs
// makes it (mode 0600), so no other local user can hold it and hold up an
// update, root's included. An update holds it from its staging until the new
// program has come up (the restart hands it on, to the new program and to its
// watcher), and the clean-up of what updates leave behind skips the folder
// while another holds it, and where this user cannot open it (another user's
// install, such as root's, whose leftovers it could not remove anyway). A lock
// goes with the last process that holds it, a crashed one too; the file stays,
// and its name is none of an update's leftovers.
#include <filesystem>
#include <memory>

#include "base/result.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

// The lock's file beside `install`.
std::filesystem::path update_lock_file(const std::filesystem::path& install);

// Taken without waiting: fails while another update of the folder holds it,
// and where the file is no regular file of this user's alone.
Result<UniqueFd> take_update_lock(const std::filesystem::path& install);

// The lock under which the clean-up at start may remove what updates left
// beside `install`: `held` when this program was handed it, else one taken
// now; none while another update holds it or where this user cannot take it.
std::shared_ptr<UniqueFd> lock_for_clean_up(const std::filesystem::path& install, std::shared_ptr<UniqueFd> held);

}  // namespace pelkin::update
