#include "update_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include "lib/fd_io.h"
#include "staging.h"

namespace pelkin::update {

namespace fs = std::filesystem;

Result<UniqueFd> take_update_lock(const fs::path& install) {
  // The folder itself, not a file in it: nothing to create or to leave behind,
  // and a user who may not write there can still see that root's update runs.
  fs::path folder = install.parent_path();
  UniqueFd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock) return fail("opening " + folder.string() + " to lock it for the update failed: " + error_text());
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno == EWOULDBLOCK) return fail("an update is already being installed");
  return fail("locking " + folder.string() + " for the update failed: " + error_text());
}

void clean_up_after_updates(const fs::path& install, const std::optional<fs::path>& keep, const UniqueFd* held) {
  if (held && *held) {
    remove_leftovers(install, keep);
    return;
  }
  if (auto lock = take_update_lock(install)) remove_leftovers(install, keep);
}

}  // namespace pelkin::update
