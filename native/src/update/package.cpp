/*
 * Unpacks a gzip-compressed tar into a new folder, then makes that folder fit to be swapped in.
 * Each entry's path and link target is checked as text before libarchive writes it, and once all
 * are written the links are checked again as the file system resolves them. A failure in either
 * pass removes the new folder. Sealing is a separate step for after unpacking: it settles the
 * permissions and flushes the contents, while the flush of a folder's names alone serves renames.
 */
#include "package.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/fd_io.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// The entry's path inside the folder, lexically: empty when it is absolute or climbs out.
std::optional<fs::path> inside(std::string_view name) {
  // Any ".." is refused, even a harmless "a/../b". "./a/b" becomes "a/b", and "." gives an empty
  // path rather than no value, which the caller takes as the folder itself.
  fs::path path(name);
  if (name.empty() || path.is_absolute()) return std::nullopt;
  fs::path out;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
    if (part == "." || part.empty()) continue;
    out /= part;
  }
  return out;
}

// A symbolic link's target, resolved from the link's own folder, must stay inside.
bool link_stays_inside(const fs::path& link, std::string_view target) {
  if (target.empty() || fs::path(target).is_absolute()) return false;
  fs::path folder = link.parent_path();
  // The walk starts with the folders above the link and must not climb past the first. For
  // "a/b/l", "../../c" empties the list and ends at "c", while "../../../c" finds nothing left to
  // remove and is refused.
  std::vector<fs::path> parts(folder.begin(), folder.end());
  for (const auto& part : fs::path(target)) {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (part != "." && !part.empty()) {
      parts.push_back(part);
    }
  }
  return true;
}

std::string entry_error(std::string_view name, std::string_view why) {
  return "the update package holds " + std::string(why) + ": " + std::string(name);
}

Status copy_data(archive* in, archive* out) {
  const void* block;
  size_t size;
  la_int64_t offset;
  for (;;) {
    int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return done();
    // Warnings count as damage too, as anything but ARCHIVE_OK ends the unpacking.
    if (r != ARCHIVE_OK) return fail(std::string("the update package is damaged: ") + archive_error_string(in));
    // The offset is passed on because blocks of a sparse file may leave gaps between them.
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK)
      return fail(std::string("unpacking the update failed: ") + archive_error_string(out));
  }
}

Status unpack_entries(archive* in, archive* out, const fs::path& into) {
  archive_entry* entry;
  for (;;) {
    int r = archive_read_next_header(in, &entry);
    if (r == ARCHIVE_EOF) return done();
    if (r != ARCHIVE_OK) return fail(std::string("the update package is damaged: ") + archive_error_string(in));
    const char* raw = archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    auto path = inside(name);
    if (!path) return fail(entry_error(name, "a path outside its folder"));
    if (path->empty()) continue;  // the folder itself

    auto type = archive_entry_filetype(entry);
    // Hard links are looked for before the type is judged. Their target is a path from the top of
    // the archive, so it goes through the same check as an entry's name and is put under `into`; a
    // symbolic link's target counts from the link's own folder and is kept as written.
    if (const char* hard = archive_entry_hardlink(entry)) {
      auto target = inside(hard);
      if (!target || target->empty()) return fail(entry_error(name, "a link that leads out of its folder"));
      archive_entry_set_hardlink(entry, (into / *target).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_stays_inside(*path, target))
        return fail(entry_error(name, "a link that leads out of its folder"));
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return fail(entry_error(name, "an entry that is neither a file, a folder nor a link"));
    }
    archive_entry_set_pathname(entry, (into / *path).c_str());
    // For example, 04775 becomes 0755 and 0664 becomes 0644.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);  // no set-id bits, nothing writable by others

    if (archive_write_header(out, entry) != ARCHIVE_OK)
      return fail(std::string("unpacking the update failed: ") + archive_error_string(out));
    if (archive_entry_size(entry) > 0) TRY(copy_data(in, out));
    if (archive_write_finish_entry(out) != ARCHIVE_OK)
      return fail(std::string("unpacking the update failed: ") + archive_error_string(out));
  }
}

// Links checked one by one can still combine ("l" -> ".", "m" -> "l/.."): every
// link of the unpacked folder must really resolve inside it.
Status links_stay_inside(const fs::path& root) {
  // The root is resolved as well, since the links' real paths are compared with it.
  std::error_code ec;
  auto real_root = fs::canonical(root, ec);
  if (ec) return fail("unpacking the update failed: " + ec.message());
  // The iterator does not descend through links to folders, so a link back to "." cannot make it
  // loop.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    auto real = fs::weakly_canonical(it->path(), ec);
    // Compared by path components, not as strings: with the root /x/new, a link to /x/new2 gives
    // "../new2" and is refused, though the text begins alike. A link to the root itself gives "."
    // and passes.
    auto rel = real.lexically_relative(real_root);
    if (ec || rel.empty() || *rel.begin() == "..")
      return fail(entry_error(it->path().lexically_relative(root).string(), "a link that leads out of its folder"));
  }
  if (ec) return fail("unpacking the update failed: " + ec.message());
  return done();
}

}  // namespace

Status unpack_package(const fs::path& package, const fs::path& into) {
  Reader in(archive_read_new(), archive_read_free);
  Writer out(archive_write_disk_new(), archive_write_free);
  if (!in || !out) return fail("unpacking the update failed: out of memory");
  // Only gzip and tar are switched on, so other compressions and archive formats are not
  // recognised.
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  // Paths are made absolute under `into` below; the library still refuses to write through links.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_filename(in.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK)
    return fail(std::string("the update package is not a gzip-compressed tar archive: ") +
                archive_error_string(in.get()));

  std::error_code ec;
  // An existing folder gives false without an error, so both are tested. This return comes before
  // the cleanup below, so a folder that was already there is not removed.
  if (!fs::create_directory(into, ec) || ec)
    return fail("unpacking the update failed: cannot create " + into.string() + ": " + ec.message());
  ::chmod(into.c_str(), 0755);
  // The link check covers the whole path: a link above the folder (a temporary
  // directory reached through one) must be resolved first.
  fs::path real = fs::canonical(into, ec);
  Status unpacked =
      ec ? fail("unpacking the update failed: " + ec.message()) : unpack_entries(in.get(), out.get(), real);
  // Closing does work of its own: libarchive holds back the permissions and times of folders until
  // then, so its result counts as part of the unpacking. The link check comes after it, on the
  // finished tree.
  if (unpacked && archive_write_close(out.get()) != ARCHIVE_OK)
    unpacked = fail(std::string("unpacking the update failed: ") + archive_error_string(out.get()));
  if (unpacked) unpacked = links_stay_inside(real);
  if (!unpacked) fs::remove_all(into, ec);
  return unpacked;
}

// Each path gets its permissions first and is flushed after, through a descriptor opened for
// reading.
Status seal_folder(const fs::path& folder) {
  auto seal = [](const fs::path& path) -> Status {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
      return fail("flushing the update to disk failed: " + path.string() + ": " + error_text());
    if (S_ISLNK(st.st_mode)) return done();  // its folder's flush keeps it
    bool dir = S_ISDIR(st.st_mode);
    // Keeps at most 0755 and adds what the owner needs: a file of 0444 becomes 0644, a folder of
    // 0555 becomes 0755. Without the owner's read bit, the open below could fail for an ordinary
    // user.
    mode_t wanted = (st.st_mode & 0755) | (dir ? 0700 : 0600);
    if ((st.st_mode & 07777) != wanted && ::chmod(path.c_str(), wanted) != 0)
      return fail("unpacking the update failed: " + path.string() + ": " + error_text());
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (dir ? O_DIRECTORY : 0));
    if (fd < 0) return fail("flushing the update to disk failed: " + path.string() + ": " + error_text());
    bool synced = ::fsync(fd) == 0;
    std::string why = synced ? "" : error_text();
    ::close(fd);
    if (!synced) return fail("flushing the update to disk failed: " + path.string() + ": " + why);
    return done();
  };
  std::error_code ec;
  // The body runs before the iterator steps on, so a folder has its owner's rights back before the
  // iterator enters it.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    TRY(seal(it->path()));
  if (ec) return fail("flushing the update to disk failed: " + ec.message());
  // The iterator does not yield the top folder itself, so it is sealed here, last.
  return seal(folder);
}

// Failures are not reported, so callers cannot take a return as proof that the names are on disk.
void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace pelkin::update
