#include "install.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "lib/fd_io.h"
#include "package.h"
#include "privileged_install.h"
#include "update_lock.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

Status check_new_folder(const fs::path& folder) {
  std::error_code ec;
  auto program = folder / kProgramName;
  if (!fs::is_regular_file(fs::symlink_status(program, ec)) || ::access(program.c_str(), X_OK) != 0)
    return fail("the update package holds no program \"" + std::string(kProgramName) + "\" at its top");
  if (!fs::is_regular_file(fs::symlink_status(folder / kInstallMarker, ec)))
    return fail("the update package is not a Pelkin install folder (no " + std::string(kInstallMarker) + ")");
  return done();
}

// `target` takes the folder named `in`; what `target` named is then named
// `in`, by one exchange of the two names (each names one of the two folders
// throughout). A file system without that exchange (NFS answers EINVAL) gets
// the two renames instead: `target` moves to `aside`, then `in` to `target`,
// which names nothing in between; the first is undone when the second fails.
// The name that holds what `target` held, or null (errno tells why). Only
// system calls, so a process forked from a threaded one may call it.
const char* replace(const char* in, const char* target, const char* aside) {
  if (::renameat2(AT_FDCWD, in, AT_FDCWD, target, RENAME_EXCHANGE) == 0) return in;
  if (errno != EINVAL || ::rename(target, aside) != 0) return nullptr;
  if (::rename(in, target) == 0) return aside;
  const int why = errno;
  (void)::rename(aside, target);
  errno = why;
  return nullptr;
}

}  // namespace

fs::path running_install_folder() {
  std::error_code ec;
  return fs::canonical("/proc/self/exe", ec).parent_path();
}

Status check_install_folder(const fs::path& install) {
  std::error_code ec;
  if (!fs::is_regular_file(install / kInstallMarker, ec))
    return fail(install.string() + " is not a Pelkin install folder (no " + std::string(kInstallMarker) +
                "); install the release package there first");
  return done();
}

Result<Staging> stage_for(const fs::path& given) {
  std::error_code ec;
  fs::path install = fs::weakly_canonical(given, ec);
  TRY(check_install_folder(install));
  fs::path parent = install.parent_path();
  bool writable = ::access(parent.c_str(), W_OK) == 0 && ::access(install.c_str(), W_OK) == 0;
  if (!writable) return Staging::create(fs::temp_directory_path(ec), install);
  auto lock = TRY(take_update_lock(install));
  return Staging::create(parent, install, std::move(lock));
}

Result<Swapped> install_package(const Staging& staging, std::string_view signature, const fs::path& given,
                                const fs::path& pkexec) {
  std::error_code ec;
  fs::path install = fs::weakly_canonical(given, ec);
  if (!staging.beside_install()) {
    if (::access(pkexec.c_str(), X_OK) != 0)
      return fail(install.string() + " is not writable and " + pkexec.string() +
                  " is not there to ask for administrator rights; nothing was installed");
    auto keeper = TRY(install_with_rights(staging.package(), signature, install, pkexec));
    return Swapped{install, std::nullopt, std::make_shared<UniqueFd>(std::move(keeper)), nullptr};
  }
  auto old = TRY(unpack_and_swap(staging, install));
  return Swapped{install, old, nullptr, staging.lock()};
}

Result<fs::path> unpack_and_swap(const Staging& staging, const fs::path& install) {
  fs::path fresh = staging.unpacked();
  TRY(unpack_package(staging.package(), fresh));
  TRY(check_new_folder(fresh));
  TRY(seal_folder(fresh));
  // The new folder waits under the old folder's name, and one exchange then
  // puts each in the other's place. A crash before it leaves only a leftover.
  fs::path old = install.parent_path() / beside_name(install, "old");
  fs::path aside = install.parent_path() / beside_name(install, "old");
  if (::rename(fresh.c_str(), old.c_str()) != 0)
    return fail("moving the new install folder beside the old one failed: " + error_text());
  const char* kept = replace(old.c_str(), install.c_str(), aside.c_str());
  if (!kept) {
    std::string why = "swapping the new install folder in failed: " + error_text();
    std::error_code ec;
    if (fs::exists(aside, ec)) return fail(why + "; the old program is kept in " + aside.string());
    fs::remove_all(old, ec);
    return fail(why);
  }
  sync_folder(install.parent_path());
  return fs::path(kept);
}

bool put_back(const char* install, const char* old, const char* aside) { return replace(old, install, aside); }

Status roll_back(const Swapped& swapped) {
  if (swapped.keeper) {
    if (!keeper_puts_back(swapped.keeper->get()))
      return fail("the privileged step did not put the old install folder back");
    return done();
  }
  if (!swapped.replaced) return fail("the old install folder is gone; it cannot be put back");
  const fs::path aside = swapped.install.parent_path() / beside_name(swapped.install, "failed");
  if (!put_back(swapped.install.c_str(), swapped.replaced->c_str(), aside.c_str()))
    return fail("putting the old install folder back failed: " + error_text() + "; the old program is kept in " +
                swapped.replaced->string());
  sync_folder(swapped.install.parent_path());
  std::error_code ec;
  // The new folder, under whichever name the put-back left it.
  fs::remove_all(*swapped.replaced, ec);
  fs::remove_all(aside, ec);
  return done();
}

void remove_replaced_install(const fs::path& replaced, const fs::path& install) {
  std::string prefix = "." + install.filename().string() + ".old-";
  if (replaced.parent_path() != install.parent_path() || !replaced.filename().string().starts_with(prefix)) return;
  std::error_code ec;
  fs::remove_all(replaced, ec);
}

}  // namespace pelkin::update
