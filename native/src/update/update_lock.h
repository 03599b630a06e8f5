#pragma once
// Who is updating an install folder: an exclusive lock (flock) on the folder
// that holds it, where the staging folder and the kept old folder live. An
// update holds it from its staging until the new program has come up (the
// restart hands it on, to the new program and to its watcher), and the
// clean-up of what updates leave behind skips the folder while another holds
// it. A lock goes with the last process that holds it, a crashed one too.
#include <filesystem>
#include <optional>

#include "base/result.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

// Taken without waiting: fails while another update of the folder holds it.
Result<UniqueFd> take_update_lock(const std::filesystem::path& install);

// Removes what earlier updates left beside `install`, all but `keep`, unless
// another update is under way: under `held` when this program was handed the
// lock, else under a lock taken for it; nothing when the lock is not free.
void clean_up_after_updates(const std::filesystem::path& install, const std::optional<std::filesystem::path>& keep,
                            const UniqueFd* held);

}  // namespace pelkin::update
