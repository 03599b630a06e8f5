#include "media_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "config/asset_store.h"

namespace pelkin {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeadBytes = 16;

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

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

bool parse_u64(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

MediaKind media_kind_of_name(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return MediaKind::none;
  const std::string ext = lower_ascii(name.substr(dot + 1));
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
  const Error refused = fail("not playable media");
  std::error_code ec;
  // Resolving the name opens nothing; the name may change before the open,
  // so every check below is made on the descriptor.
  fs::path named = fs::canonical(path, ec);
  if (ec) return refused;
  MediaFile file;
  file.fd = UniqueFd(::open(named.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat st {};
  if (!file.fd || ::fstat(file.fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused;
  auto real = descriptor_path(file.fd.get());
  if (!real || is_pseudo_file_path(*real)) return refused;
  const MediaKind kind = media_kind_of_name(*real);
  std::string head(kHeadBytes, '\0');
  ssize_t n = kind == MediaKind::none ? -1 : ::pread(file.fd.get(), head.data(), head.size(), 0);
  if (n < 0) return refused;
  head.resize(static_cast<std::size_t>(n));
  const MediaKind found = media_kind_of_bytes(head);
  if (found != kind && found != MediaKind::either) return refused;
  file.path = std::move(*real);
  file.identity = {st.st_dev, st.st_ino};
  file.size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

void MediaFiles::allow(const std::string& path) {
  if (auto file = open_playable_media(path)) {
    std::lock_guard lock(mutex_);
    allowed_[file->path] = file->identity;  // a new file under an admitted name replaces the old one
  }
}

Result<MediaFile> MediaFiles::open(const std::string& path) const {
  auto file = open_playable_media(path);
  if (file) {
    std::lock_guard lock(mutex_);
    auto it = allowed_.find(file->path);
    if (it != allowed_.end() && it->second == file->identity) return file;
  }
  return fail("not a result file of this run");
}

Result<std::optional<ByteRange>> parse_byte_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix) || header.find(',') != std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view spec = header.substr(prefix.size());
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  std::uint64_t first = 0, last = 0;
  if (a.empty()) {  // the last N bytes
    if (!parse_u64(b, last) || last == 0) return fail("range not satisfiable");
    if (size == 0) return fail("range not satisfiable");
    return std::optional<ByteRange>{ByteRange{last >= size ? 0 : size - last, size - 1}};
  }
  if (!parse_u64(a, first)) return std::optional<ByteRange>{};
  if (b.empty()) {
    last = size ? size - 1 : 0;
  } else if (!parse_u64(b, last) || last < first) {
    return std::optional<ByteRange>{};
  }
  if (first >= size) return fail("range not satisfiable");
  return std::optional<ByteRange>{ByteRange{first, std::min(last, size - 1)}};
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
      return percent_decode(value);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace pelkin
