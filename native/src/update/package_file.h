#pragma once
// The update package on its way to disk, from the update server or from the
// privileged step's input: a new file that takes at most 512 MiB, and never
// more than the free space its folder had when the file was made.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

inline constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;

class PackageWriter {
 public:
  static Result<PackageWriter> create(const std::filesystem::path& file);

  // The most the file may take.
  std::uint64_t limit() const { return limit_; }
  // Fails past the limit (with `over_limit()`) or when the disk refuses.
  Status write(std::string_view bytes);
  // What `fd` gives until `size` bytes are written in all.
  Status write_from(int fd, std::uint64_t size);
  Status close();
  // Why a package past the limit is refused.
  std::string over_limit() const;

 private:
  PackageWriter(int fd, std::filesystem::path file, std::uint64_t limit, bool by_free_space)
      : fd_(fd), file_(std::move(file)), limit_(limit), by_free_space_(by_free_space) {}
  UniqueFd fd_;
  std::filesystem::path file_;
  std::uint64_t limit_;
  bool by_free_space_;  // the free space, not the size cap, sets the limit
  std::uint64_t written_ = 0;
};

}  // namespace pelkin::update
