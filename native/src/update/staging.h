#pragma once
// The folder of one install: the downloaded package and the folder unpacked
// from it, made fresh under a name of its own and removed with all it holds.
// Names beside the install folder start with ".{name}.", so what an update
// leaves behind is found and removed at the next start.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

class Staging {
 public:
  // `dir`/.{install name}.update-{random}, open to its owner only. `dir` is
  // resolved first: the unpacker refuses to write through a link in the path.
  // `lock` is the install's update lock when `dir` is the folder that holds the install.
  static Result<Staging> create(const std::filesystem::path& dir, const std::filesystem::path& install,
                                UniqueFd lock = UniqueFd());
  Staging(Staging&& other) noexcept;
  Staging& operator=(Staging&&) = delete;
  ~Staging();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path package() const { return folder_ / "package.tar.gz"; }
  std::filesystem::path unpacked() const { return folder_ / "folder"; }
  // Made beside the install folder (else elsewhere, such as the temporary directory).
  bool beside_install() const { return beside_; }
  // The update lock, held by whatever still needs the folder's neighbours.
  const std::shared_ptr<UniqueFd>& lock() const { return lock_; }

 private:
  Staging(std::filesystem::path folder, bool beside, std::shared_ptr<UniqueFd> lock)
      : folder_(std::move(folder)), beside_(beside), lock_(std::move(lock)) {}
  std::filesystem::path folder_;  // empty once moved from
  bool beside_;
  std::shared_ptr<UniqueFd> lock_;  // released after the folder is removed
};

// A fresh name beside the install folder: ".{name}.{role}-{random}".
std::string beside_name(const std::filesystem::path& install, std::string_view role);

// Removes what earlier updates left beside the install folder (".{name}.update-*",
// ".{name}.old-*", ".{name}.failed-*"), all but `keep`. The caller holds the
// update lock (update_lock.h).
void remove_leftovers(const std::filesystem::path& install, const std::optional<std::filesystem::path>& keep);

}  // namespace pelkin::update
