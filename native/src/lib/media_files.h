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
// and its first bytes alike, outside /proc, /sys and /dev. The name is
// resolved and checked first; what it leads to is opened as a path only
// (which runs no device's open and never waits on a FIFO), and read only once
// that is known to be a regular file. A slow or dead file system can still
// hold it: call it off the main thread.
Result<MediaFile> open_playable_media(const std::string& path);

class MediaFiles {
 public:
  // Admits a result file that is playable media: that very file, by its
  // canonical path and identity, so a later link, ".." or other file put in
  // its place cannot widen what is served. It is asked for by the name it was
  // reported by, or by its canonical path.
  void allow(const std::string& path);
  // The admitted file `name` asks for, found from the name alone: no file
  // system is touched, so a name nobody admitted never reaches one (a device,
  // an automount, a dead network share).
  std::optional<FileIdentity> admitted(const std::string& name) const;
  // An admitted file that `name` still leads to, still that file and playable
  // media, opened, or why it is refused. Waits like `open_playable_media`.
  Result<MediaFile> open(const std::string& name) const;

 private:
  struct Admitted {
    std::string path;  // canonical
    FileIdentity identity;
  };
  std::optional<Admitted> find(const std::string& name) const;

  mutable std::mutex mutex_;                  // guards names_ and allowed_
  std::map<std::string, std::string> names_;  // a name, lexically normal, to its canonical path
  std::map<std::string, FileIdentity> allowed_;
};

struct ByteRange {
  std::uint64_t first = 0, last = 0;  // inclusive
};

// Reads one "bytes=" range against a file of `size` bytes; nothing for a
// header that is absent, malformed or asks for several ranges; an error for
// a range that cannot be satisfied.
Result<std::optional<ByteRange>> parse_byte_range(std::string_view header, std::uint64_t size);

// The query value `name` of a URL query, percent-decoded to its bytes (a file
// name need not be UTF-8).
std::optional<std::string> query_value(std::string_view query, std::string_view name);

}  // namespace pelkin
