#include "update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/fd_io.h"

namespace pelkin::update {

namespace fs = std::filesystem;

fs::path update_lock_file(const fs::path& install) {
  return install.parent_path() / ("." + install.filename().string() + ".lock");
}

Result<UniqueFd> take_update_lock(const fs::path& install) {
  const fs::path file = update_lock_file(install);
  // Non-blocking: a FIFO in its place must not hold the open.
  UniqueFd lock(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!lock) return fail("opening the update lock " + file.string() + " failed: " + error_text());
  // One that another user made (where others may add names) could be held by them.
  struct stat st {};
  if (::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IRWXG | S_IRWXO)))
    return fail("the update lock " + file.string() + " is not a file of this user's alone");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno == EWOULDBLOCK) return fail("an update is already being installed");
  return fail("locking " + file.string() + " for the update failed: " + error_text());
}

std::shared_ptr<UniqueFd> lock_for_clean_up(const fs::path& install, std::shared_ptr<UniqueFd> held) {
  if (held && *held) return held;
  auto lock = take_update_lock(install);
  return lock ? std::make_shared<UniqueFd>(std::move(*lock)) : nullptr;
}

}  // namespace pelkin::update
