#include "update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal.h"
#include "lib/fd_io.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

struct Attempt {
  UniqueFd lock;
  Error why;
  bool unusable = false;  // a file in the lock's place that someone has to remove
};

Attempt attempt_lock(const fs::path& install) {
  const fs::path file = update_lock_file(install);
  const auto refused = [](std::string why) { return Attempt{UniqueFd(), fail(std::move(why))}; };
  const auto unusable = [&] {
    return Attempt{UniqueFd(),
                   fail("the update lock " + file.string() +
                        " is not a file of the install folder's owner alone; remove it and try again"),
                   true};
  };
  struct stat folder {};
  if (::stat(install.c_str(), &folder) != 0)
    return refused("checking the install folder " + install.string() + " failed: " + error_text());
  const uid_t self = ::geteuid();
  // Nothing this user could make there would be the owner's.
  if (self != 0 && self != folder.st_uid) return refused(install.string() + " is another user's install");
  // Non-blocking: a FIFO in its place must not hold the open.
  UniqueFd lock(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!lock) {
    const int why = errno;
    struct stat there {};
    if ((why == EACCES || why == ELOOP) && ::lstat(file.c_str(), &there) == 0) return unusable();
    return refused("opening the update lock " + file.string() + " failed: " + error_text(why));
  }
  struct stat st {};
  if (::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO))) return unusable();
  // Root's in another user's install, made just now or by an earlier start as
  // root, becomes the owner's, so that their own updates can open it. Only a
  // file of this one name: a link to another of root's files stays root's.
  if (self == 0 && st.st_uid == 0 && folder.st_uid != 0 && st.st_nlink == 1 &&
      ::fchown(lock.get(), folder.st_uid, folder.st_gid) == 0)
    st.st_uid = folder.st_uid;
  if (st.st_uid != folder.st_uid) return unusable();
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return {std::move(lock), Error{}};
  if (errno == EWOULDBLOCK) return refused("an update is already being installed");
  return refused("locking " + file.string() + " for the update failed: " + error_text());
}

}  // namespace

fs::path update_lock_file(const fs::path& install) {
  return install.parent_path() / ("." + install.filename().string() + ".lock");
}

Result<UniqueFd> take_update_lock(const fs::path& install) {
  Attempt attempt = attempt_lock(install);
  if (!attempt.lock) return std::move(attempt.why);
  return std::move(attempt.lock);
}

std::shared_ptr<UniqueFd> lock_for_clean_up(const fs::path& install, std::shared_ptr<UniqueFd> held) {
  if (held && *held) return held;
  Attempt attempt = attempt_lock(install);
  if (attempt.lock) return std::make_shared<UniqueFd>(std::move(attempt.lock));
  if (attempt.unusable) write_report("[Pelkin] " + attempt.why.text);
  return nullptr;
}

}  // namespace pelkin::update
