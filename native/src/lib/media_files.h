#pragma once
// Local media the page may play: only files the engine reported as results,
// served through the page's own origin (its policy blocks file addresses).
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "unique_fd.h"

namespace pelkin {

enum class MediaKind { none, video, audio, either };

// What a file name's extension says it holds.
MediaKind media_kind_of_name(std::string_view name);
// What a file's first bytes say it holds (up to 16 of them are looked at);
// `either` for a container that may hold video or sound alone.
MediaKind media_kind_of_bytes(std::string_view head);
// A canonical path inside the kernel's /proc, /sys or /dev trees.
bool is_pseudo_file_path(std::string_view real_path);

// Which file a descriptor is, whatever name led to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A playable media file opened once: every check was made on this descriptor,
// and it is what is read.
struct MediaFile {
  UniqueFd fd;
  std::string path;  // the descriptor's own canonical path, not the name asked for
  FileIdentity identity;
  std::uint64_t size = 0;
};

// Opens what `path` names as a regular video or audio file, by its extension
// and its first bytes alike, outside /proc, /sys and /dev. The open follows no
// final link and never waits on a FIFO or a lease, but a slow file system can
// still hold it: call it off the main thread.
Result<MediaFile> open_playable_media(const std::string& path);

class MediaFiles {
 public:
  // Admits a result file that is playable media: that very file, by its
  // canonical path and identity, so a later link, ".." or other file put in
  // its place cannot widen what is served.
  void allow(const std::string& path);
  // An admitted file that is still that file and playable media, opened, or
  // why it is refused. Waits like `open_playable_media`.
  Result<MediaFile> open(const std::string& path) const;

 private:
  mutable std::mutex mutex_;  // guards allowed_
  std::map<std::string, FileIdentity> allowed_;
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
