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

enum class MediaKind { none, video, audio, either };

// What a file name's extension says it holds.
MediaKind media_kind_of_name(std::string_view name);
// What a file's first bytes say it holds (up to 16 of them are looked at);
// `either` for a container that may hold video or sound alone.
MediaKind media_kind_of_bytes(std::string_view head);
// A canonical path inside the kernel's /proc, /sys or /dev trees.
bool is_pseudo_file_path(std::string_view real_path);

// The canonical path of `path` when it names a regular video or audio file,
// by its extension and its first bytes alike, outside /proc, /sys and /dev.
std::optional<std::string> playable_media_file(const std::string& path);

class MediaFiles {
 public:
  // Admits a result file that is playable media; its canonical path is what
  // counts, so a later link or ".." cannot widen what is served.
  void allow(const std::string& path);
  // The canonical path of an admitted file that is still playable media, or
  // why it is refused.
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
