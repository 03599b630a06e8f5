#include "media_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/ascii.h"
#include "base/whole_number.h"
#include "config/asset_store.h"

namespace pelkin {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeadBytes = 16;

bool is_iso_media_box(std::string_view type) {
  for (std::string_view box : {"ftyp", "moov", "mdat", "wide", "free", "skip"})
    if (type == box) return true;
  return false;
}

// The canonical path of what a descriptor is open on, as the kernel keeps it.
std::optional<std::string> descriptor_path(int fd) {
  std::error_code ec;
  fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  if (ec) return std::nullopt;
  return real.string();
}

// What a name leads to, with every link and ".." resolved. A NUL would cut the
// name short at the kernel, so a name holding one leads nowhere.
std::optional<fs::path> resolve(const std::string& name) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  fs::path real = fs::canonical(name, ec);
  if (ec) return std::nullopt;
  return real;
}

// What a resolved name leads to, opened as a path only: that runs no device's
// open and never waits on a FIFO. The name may change before the open, so the
// checks are made on the descriptor. Its `fd` cannot be read yet.
Result<MediaFile> open_path(const fs::path& real) {
  const Error refused = fail("not playable media");
  if (is_pseudo_file_path(real.native())) return refused;
  MediaFile file;
  file.fd = UniqueFd(::open(real.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!file.fd || ::fstat(file.fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused;
  auto named = descriptor_path(file.fd.get());
  if (!named || is_pseudo_file_path(*named) || media_kind_of_name(*named) == MediaKind::none) return refused;
  file.path = std::move(*named);
  file.identity = {st.st_dev, st.st_ino};
  file.size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

// Opens the regular file `open_path` found for reading, that very file, and
// checks that its first bytes hold what its name says.
Result<MediaFile> read_as_media(MediaFile file) {
  const Error refused = fail("not playable media");
  const std::string same = "/proc/self/fd/" + std::to_string(file.fd.get());
  // O_NONBLOCK keeps a lease holder from making the open wait.
  file.fd = UniqueFd(::open(same.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.fd) return refused;
  std::string head(kHeadBytes, '\0');
  ssize_t n = ::pread(file.fd.get(), head.data(), head.size(), 0);
  if (n < 0) return refused;
  head.resize(static_cast<std::size_t>(n));
  const MediaKind found = media_kind_of_bytes(head);
  if (found != media_kind_of_name(file.path) && found != MediaKind::either) return refused;
  return file;
}

}  // namespace

MediaKind media_kind_of_name(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return MediaKind::none;
  const std::string ext = ascii_lower(name.substr(dot + 1));
  for (std::string_view v : {"mp4", "m4v", "mov", "webm", "mkv", "ogv", "avi"})
    if (ext == v) return MediaKind::video;
  for (std::string_view a : {"mp3", "wav", "m4a", "aac", "ogg", "oga", "opus", "flac"})
    if (ext == a) return MediaKind::audio;
  return MediaKind::none;
}

MediaKind media_kind_of_bytes(std::string_view head) {
  auto at = [&](std::size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u; };
  // Containers that hold video or sound alone: the name's kind decides.
  if (head.size() >= 8 && is_iso_media_box(head.substr(4, 4))) return MediaKind::either;
  if (head.starts_with("\x1A\x45\xDF\xA3") || head.starts_with("OggS")) return MediaKind::either;
  if (head.size() >= 12 && head.starts_with("RIFF")) {
    if (head.substr(8, 4) == "AVI ") return MediaKind::video;
    if (head.substr(8, 4) == "WAVE") return MediaKind::audio;
    return MediaKind::none;
  }
  if (head.starts_with("fLaC") || head.starts_with("ID3")) return MediaKind::audio;
  if (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0) return MediaKind::audio;  // an MPEG audio or ADTS frame
  return MediaKind::none;
}

bool is_pseudo_file_path(std::string_view real) {
  for (std::string_view root : {"/proc", "/sys", "/dev"})
    if (real.starts_with(root) && (real.size() == root.size() || real[root.size()] == '/')) return true;
  return false;
}

Result<MediaFile> open_playable_media(const std::string& path) {
  auto real = resolve(path);
  if (!real) return fail("not playable media");
  return read_as_media(TRY(open_path(*real)));
}

void MediaFiles::allow(const std::string& path) {
  if (auto file = open_playable_media(path)) {
    std::lock_guard lock(mutex_);
    names_[fs::path(path).lexically_normal().string()] = file->path;
    names_[file->path] = file->path;
    allowed_[file->path] = file->identity;  // a new file under an admitted name replaces the old one
  }
}

std::optional<MediaFiles::Admitted> MediaFiles::find(const std::string& name) const {
  const std::string normal = fs::path(name).lexically_normal().string();
  std::lock_guard lock(mutex_);
  auto named = names_.find(normal);
  if (named == names_.end()) return std::nullopt;
  return Admitted{named->second, allowed_.at(named->second)};
}

std::optional<FileIdentity> MediaFiles::admitted(const std::string& name) const {
  auto entry = find(name);
  return entry ? std::optional<FileIdentity>(entry->identity) : std::nullopt;
}

Result<MediaFile> MediaFiles::open(const std::string& name) const {
  const Error refused = fail("not a result file of this run");
  auto entry = find(name);
  if (!entry) return refused;
  // The resolved name, then what it leads to, are checked before it is opened to be read.
  auto real = resolve(name);
  if (!real || real->native() != entry->path) return refused;
  auto file = open_path(*real);
  if (!file || file->path != entry->path || file->identity != entry->identity) return refused;
  auto media = read_as_media(std::move(*file));
  if (!media) return refused;
  return media;
}

Result<std::optional<ByteRange>> parse_byte_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix) || header.find(',') != std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view spec = header.substr(prefix.size());
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  if (a.empty()) {  // the last N bytes
    auto count = whole_number<std::uint64_t>(b);
    if (!count || *count == 0 || size == 0) return fail("range not satisfiable");
    return std::optional<ByteRange>{ByteRange{*count >= size ? 0 : size - *count, size - 1}};
  }
  auto first = whole_number<std::uint64_t>(a);
  if (!first) return std::optional<ByteRange>{};
  std::uint64_t last = size ? size - 1 : 0;
  if (!b.empty()) {
    auto given = whole_number<std::uint64_t>(b);
    if (!given || *given < *first) return std::optional<ByteRange>{};
    last = *given;
  }
  if (*first >= size) return fail("range not satisfiable");
  return std::optional<ByteRange>{ByteRange{*first, std::min(last, size - 1)}};
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      std::string value(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
      for (auto& c : value)
        if (c == '+') c = ' ';
      return percent_decode_bytes(value);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace pelkin
