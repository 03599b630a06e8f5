// The media address's checks: a path (up to the first NUL) and first bytes
// (after it). Relative paths are taken in a folder of traps made at start:
// links into /proc, /dev and /etc, a link loop, a FIFO, a folder with a media
// name, and files of media names that hold the input's bytes. Whatever is
// opened is a playable regular file outside the kernel's trees, checked on
// its descriptor; whatever is served is the one admitted file, good.mp4.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lib/media_files.h"

using namespace pelkin;
namespace fs = std::filesystem;

namespace {

fs::path traps;
fs::path admitted_file;
const MediaFiles* admitted_media;
// Names of one file whose content is each input's bytes.
constexpr std::string_view written_names[] = {"w.mp4", "w.webm", "w.mp3", "w.wav", "w.avi", "w.ogg"};

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Checks what was opened on its own descriptor, not by its name.
void check_admitted(const std::string& path) {
  auto file = open_playable_media(path);
  if (!file) return;
  struct stat st {};
  std::string head(16, '\0');
  ssize_t n = ::pread(file->fd.get(), head.data(), head.size(), 0);
  std::error_code ec;
  fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(file->fd.get()), ec);
  if (n < 0 || ::fstat(file->fd.get(), &st) != 0) std::abort();
  head.resize(static_cast<std::size_t>(n));
  const MediaKind named = media_kind_of_name(file->path);
  const MediaKind found = media_kind_of_bytes(head);
  if (!S_ISREG(st.st_mode) || file->identity != FileIdentity{st.st_dev, st.st_ino} || real != fs::path(file->path) ||
      fs::canonical(file->path, ec) != real || is_pseudo_file_path(file->path) || named == MediaKind::none ||
      (found != named && found != MediaKind::either))
    std::abort();
}

// What a name is served as is the admitted file, found from the name, and nothing else.
void check_served(const std::string& name) {
  auto file = admitted_media->open(name);
  if (!file) return;
  struct stat st {};
  if (!admitted_media->admitted(name) || ::fstat(file->fd.get(), &st) != 0 || file->path != admitted_file.string() ||
      file->identity != FileIdentity{st.st_dev, st.st_ino})
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/pelkin-fuzz-media-XXXXXX";
  if (!::mkdtemp(name)) std::abort();
  traps = name;
  write_file(traps / written_names[0], "");
  for (std::size_t i = 1; i < std::size(written_names); ++i)
    fs::create_hard_link(traps / written_names[0], traps / written_names[i]);
  write_file(traps / "good.mp4", std::string_view("\0\0\0\x18" "ftypisom\0\0\0\0", 16));
  static MediaFiles media;
  admitted_file = fs::canonical(traps / "good.mp4");
  media.allow(admitted_file.string());
  admitted_media = &media;
  fs::create_symlink("/proc/self/environ", traps / "environ.mp4");
  fs::create_symlink("/dev/zero", traps / "zero.wav");
  fs::create_symlink("/etc/passwd", traps / "passwd.mp3");
  fs::create_symlink("loop.mp4", traps / "loop.mp4");
  fs::create_symlink("/proc", traps / "proc");
  fs::create_symlink("/dev", traps / "dev");
  if (::mkfifo((traps / "fifo.mp4").c_str(), 0600) != 0) std::abort();
  fs::create_directories(traps / "dir.mp4");
  fs::create_symlink("../good.mp4", traps / "dir.mp4" / "up.mp4");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(traps, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto nul = input.find('\0');
  std::string path(input.substr(0, nul));
  std::string_view head = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  write_file(traps / written_names[0], head);
  (void)media_kind_of_name(path);
  (void)media_kind_of_bytes(head);
  (void)is_pseudo_file_path(path);
  if (!path.starts_with('/')) path = (traps / path).string();
  check_admitted(path);
  check_served(path);
  if (auto decoded = query_value(input, "path")) {
    check_admitted(*decoded);
    check_served(*decoded);
  }
  return 0;
}
