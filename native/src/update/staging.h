#pragma once
// The folder of one install: the downloaded package and the folder unpacked
// from it, made fresh under a name of its own and removed with all it holds.
// Names beside the install folder start with ".{name}.", so what an update
// leaves behind is found and removed at the next start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelkin::update {

class Staging {
 public:
  // `dir`/.{install name}.update-{random}, open to its owner only. `dir` is
  // resolved first: the unpacker refuses to write through a link in the path.
  static Result<Staging> create(const std::filesystem::path& dir, const std::filesystem::path& install);
  Staging(Staging&& other) noexcept;
  Staging& operator=(Staging&&) = delete;
  ~Staging();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path package() const { return folder_ / "package.tar.gz"; }
  std::filesystem::path unpacked() const { return folder_ / "folder"; }
  // Made beside the install folder (else elsewhere, such as the temporary directory).
  bool beside_install() const { return beside_; }

 private:
  Staging(std::filesystem::path folder, bool beside) : folder_(std::move(folder)), beside_(beside) {}
  std::filesystem::path folder_;  // empty once moved from
  bool beside_;
};

// A fresh name beside the install folder: ".{name}.{role}-{random}".
std::string beside_name(const std::filesystem::path& install, std::string_view role);

// Removes what earlier updates left beside the install folder (".{name}.update-*",
// ".{name}.old-*", ".{name}.failed-*"), all but `keep`.
void remove_leftovers(const std::filesystem::path& install, const std::optional<std::filesystem::path>& keep);

}  // namespace pelkin::update
