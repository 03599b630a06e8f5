/*
 * Writes the package into a file it creates itself, counting bytes against a limit fixed at
 * creation. Data comes in pieces through `write`, or from a descriptor through `write_from`, which
 * passes each piece to `write`, so both share one count. `close` comes last and reports errors the
 * system holds back until then.
 */
#include "package_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "lib/fd_io.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

// Rounds down: 1.5 MiB reads as "1 MiB".
std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

Result<PackageWriter> PackageWriter::create(const fs::path& file) {
  // The folder is asked, as the file does not exist yet.
  struct statvfs space {};
  if (::statvfs(file.parent_path().c_str(), &space) != 0)
    return fail("the free space for the update package cannot be read: " + error_text());
  std::uint64_t free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  // O_EXCL refuses a name already taken, so nothing existing is overwritten.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("writing the update package failed: " + error_text());
  return PackageWriter(fd, file, std::min(free, kMaxPackageBytes), free < kMaxPackageBytes);
}

std::string PackageWriter::over_limit() const {
  if (by_free_space_)
    return "the update package does not fit in the free space of " + file_.parent_path().parent_path().string() + " (" +
           mib(limit_) + ")";
  return "the update package is larger than " + mib(kMaxPackageBytes);
}

Status PackageWriter::write(std::string_view bytes) {
  // `written_` never passes `limit_`, so the subtraction cannot wrap, whereas adding the sizes
  // could.
  if (bytes.size() > limit_ - written_) return fail(over_limit());
  written_ += bytes.size();
  if (!write_all(fd_.get(), bytes)) return fail("writing the update package failed: " + error_text());
  return done();
}

Status PackageWriter::write_from(int fd, std::uint64_t size) {
  if (size > limit_) return fail(over_limit());
  std::vector<char> buffer(64 * 1024);
  while (written_ < size) {
    // Never asks for more than is missing, so what follows the package stays unread in `fd`: the
    // privileged step later reads its keeper's word from the same input.
    ssize_t n = read_some(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - written_));
    if (n < 0) return fail("reading the update package failed: " + error_text());
    if (n == 0) return fail("the update package handed over ended early");
    TRY(write({buffer.data(), static_cast<std::size_t>(n)}));
  }
  return done();
}

Status PackageWriter::close() {
  // The descriptor is released first so that the destructor does not close it again.
  if (::close(fd_.release()) != 0) return fail("writing the update package failed: " + error_text());
  return done();
}

}  // namespace pelkin::update
