#pragma once
// Local media the page may play: only files the engine reported as results,
// served through the page's own origin (its policy blocks file addresses).
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "result.h"

namespace pelkin {

class MediaFiles {
 public:
  // Admits a result file; its canonical path is what counts, so a later link
  // or ".." cannot widen what is served.
  void allow(const std::string& path);
  // The canonical path of an admitted regular file, or why it is refused.
  Result<std::string> resolve(const std::string& path) const;

 private:
  mutable std::mutex mutex_;  // guards allowed_
  std::set<std::string> allowed_;
};

struct ByteRange {
  std::uint64_t first = 0, last = 0;  // inclusive
};

// Reads one "bytes=" range against a file of `size` bytes; nothing for a
// header that is absent, malformed or asks for several ranges; an error for
// a range that cannot be satisfied.
Result<std::optional<ByteRange>> parse_byte_range(std::string_view header, std::uint64_t size);

// The query value `name` of a URL query, percent-decoded.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

}  // namespace pelkin
