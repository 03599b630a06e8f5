/*
 * Makes the private folder an update works in and clears away such folders when they were left
 * behind. A Staging deletes its folder when it ends; remove_leftovers finds by name what outlived
 * its process. It relies on the pattern beside_name builds, so the two must change together.
 */
#include "staging.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <random>

#include "lib/fd_io.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

// ".failed-*" folders come from the rollbacks of earlier versions.
constexpr std::array<std::string_view, 3> kLeftoverRoles = {"update", "old", "failed"};

}  // namespace

std::string beside_name(const fs::path& install, std::string_view role) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // 16 hex digits and the terminating zero.
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return "." + install.filename().string() + "." + std::string(role) + "-" + suffix;
}

Result<Staging> Staging::create(const fs::path& dir, const fs::path& install, UniqueFd lock) {
  std::error_code ec;
  // `dir` must exist, while `install` need not.
  fs::path real_dir = fs::canonical(dir, ec);
  if (ec) return fail("the folder for the update " + dir.string() + " cannot be used: " + ec.message());
  fs::path real_install = fs::weakly_canonical(install, ec);
  fs::path folder = real_dir / beside_name(real_install, "update");
  // mkdir fails on a name that exists, so a folder or link already there is never taken over.
  if (::mkdir(folder.c_str(), 0700) != 0)
    return fail("making the folder for the update in " + real_dir.string() + " failed: " + error_text());
  // Both paths are resolved, so a `dir` reached through a link still compares equal.
  return Staging(folder, real_dir == real_install.parent_path(),
                 lock ? std::make_shared<UniqueFd>(std::move(lock)) : nullptr);
}

Staging::Staging(Staging&& other) noexcept
    : folder_(std::move(other.folder_)), beside_(other.beside_), lock_(std::move(other.lock_)) {
  // Leaves the moved-from object's destructor nothing to remove.
  other.folder_.clear();
}

Staging::~Staging() {
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void remove_leftovers(const fs::path& install, const std::optional<fs::path>& keep) {
  std::string prefix = "." + install.filename().string() + ".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(install.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    // `keep` is compared as written, so it must spell the parent folder as `install` does.
    if (!name.starts_with(prefix) || (keep && entry.path() == *keep)) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    for (auto role : kLeftoverRoles)
      if (rest.starts_with(role) && rest.substr(role.size()).starts_with('-')) {
        // A failed removal is ignored and the rest still go. The dash is required: for "app",
        // ".app.old-1f" goes and ".app.older" stays.
        std::error_code removed;
        fs::remove_all(entry.path(), removed);
      }
  }
}

}  // namespace pelkin::update
