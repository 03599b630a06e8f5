#pragma once
// Who is updating an install folder: an exclusive lock (flock) on the file
// ".{name}.lock" beside it, which belongs to the install folder's owner and
// only they can open (mode 0600), so no other local user can hold it and hold
// up an update, root's included. Whoever installs makes it: the owner, or root
// (a start with sudo of a user's install), who gives it to the owner, as it
// does one an earlier start as root left its own. An update holds it from its
// staging until the new program has come up (the restart hands it on, to the
// new program and to its watcher), and the clean-up of what updates leave
// behind skips the folder while another holds it, and in another user's
// install, such as root's, whose leftovers it could not remove anyway. A lock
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
// in another user's install, and where the file is no regular file of the
// folder's owner alone (the error then says to remove it).
Result<UniqueFd> take_update_lock(const std::filesystem::path& install);

// The lock under which the clean-up at start may remove what updates left
// beside `install`: `held` when this program was handed it, else one taken
// now; none while another update holds it or where this user cannot take it,
// which a file that is no lock of the owner's writes to standard error.
std::shared_ptr<UniqueFd> lock_for_clean_up(const std::filesystem::path& install, std::shared_ptr<UniqueFd> held);

}  // namespace pelkin::update
