/*
 * Writes a file by filling a temporary sibling, flushing it and renaming it into place, and reads
 * one back under a size cap. Errors from system calls are turned into text right where they occur,
 * since a later call may overwrite errno.
 */
#include "private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd_io.h"

namespace pelkin {

namespace {

Status make_private_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return done();
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return done();
  TRY(make_private_dirs(dir.parent_path()));
  // Another process may make the directory between the stat and here, which is as good as making
  // it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(error_text());
  return done();
}

Status write_and_flush(int fd, const std::string& text) {
  if (!write_all(fd, text) || ::fsync(fd) != 0) return fail(error_text());
  return done();
}

}  // namespace

Status write_private_file(const std::filesystem::path& path, const std::string& text) {
  TRY(make_private_dirs(path.parent_path()));
  // Same directory as the target, since rename cannot cross file systems.
  std::string temp = path.string() + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());  // created 0600
  if (fd < 0) return fail(error_text());
  Status s = write_and_flush(fd, text);
  if (::close(fd) != 0 && s) s = fail(error_text());
  if (s && ::rename(temp.c_str(), path.c_str()) != 0) s = fail(error_text());
  if (!s) ::unlink(temp.c_str());
  return s;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_size) {
  // Without O_NONBLOCK, opening a FIFO with no writer would hang before fstat could refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(error_text());
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(error_text());
  if (!S_ISREG(st.st_mode)) return fail("不是普通文件");
  if (static_cast<std::size_t>(st.st_size) > max_size) return fail("文件过大");
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = read_some(fd, buf, sizeof buf);
    if (n < 0) return fail(error_text());
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // The file may have grown since fstat.
    if (text.size() > max_size) return fail("文件过大");
  }
  return text;
}

}  // namespace pelkin
