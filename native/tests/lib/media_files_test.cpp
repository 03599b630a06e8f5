/*
 * Checks how a name becomes a served media file: allow admits a path, and open later hands back a
 * descriptor, size and path if the name was admitted and still leads to that same file. The tests
 * that need files build a folder with the process id in its name, put links, FIFOs or other files
 * where the admitted one was, and look at what open returns. An inotify watch reveals which files
 * were opened on the way. The last two tests cover byte ranges and query strings, which need no
 * files.
 */
#include "lib/media_files.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace pelkin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The length is passed because the text begins with zero bytes, where a plain C string would end:
// 4 + 8 + 4 = 16. The literal is split before "ftyp" since its f would otherwise be read as one
// more hex digit of \x18.
const std::string mp4_head("\0\0\0\x18" "ftypisom\0\0\x02\0", 16);

TEST(MediaFiles, ServesOnlyAdmittedResultsByTheirCanonicalPath) {
  fs::path dir = fs::temp_directory_path() / ("media-test-" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  std::ofstream(dir / "out/video.mp4") << mp4_head;
  std::ofstream(dir / "secret.txt") << "s";
  fs::create_symlink(dir / "secret.txt", dir / "out/link.mp4");
  MediaFiles media;
  // Admitted through a spelling with "..", yet served under the canonical path as well.
  media.allow((dir / "out/../out/video.mp4").string());
  media.allow((dir / "out/missing.mp4").string());

  EXPECT_EQ(media.open((dir / "out/video.mp4").string())->path, (dir / "out/video.mp4").string());
  EXPECT_EQ(media.open((dir / "out/./video.mp4").string())->path, (dir / "out/video.mp4").string());
  // The link sits in the right folder under a media name but leads to secret.txt, and missing.mp4
  // was passed to allow while no such file existed. Neither may open.
  for (fs::path refused : {dir / "secret.txt", dir / "out/link.mp4", dir / "out/../secret.txt", dir / "out",
                           dir / "out/missing.mp4", fs::path("relative.mp4")})
    EXPECT_FALSE(media.open(refused.string())) << refused;

  EXPECT_EQ(media.open((dir / "out/../out/video.mp4").string())->path, (dir / "out/video.mp4").string())
      << "the name it was reported by";
  // A link made later to an admitted file is not a name it was admitted by.
  fs::create_symlink(dir / "out/video.mp4", dir / "alias.mp4");
  EXPECT_FALSE(media.open((dir / "alias.mp4").string()));
  // An admitted file that stops being media is no longer served.
  std::ofstream(dir / "out/video.mp4") << "root:x:0:0";
  EXPECT_FALSE(media.open((dir / "out/video.mp4").string()));
  fs::remove_all(dir);
}

// What an opened media file holds, read from its own descriptor.
std::string contents(const MediaFile& file) {
  std::string bytes(file.size, '\0');
  // pread starts at offset 0 whatever the descriptor's position. A failed or short read gives an
  // empty string, which then fails the caller's comparison.
  return ::pread(file.fd.get(), bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) ? bytes : "";
}

// The names of files opened in the watched folders since the last call.
class OpenWatch {
 public:
  // Without IN_NONBLOCK the read in opened() would wait for the next event instead of ending once
  // the queue is empty. Events carry only a watch number, so the map leads back to the folder. A
  // watch follows the folder itself, not its name: after a rename its events are still listed
  // under the old path.
  explicit OpenWatch(std::initializer_list<fs::path> folders) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& f : folders) watched_[::inotify_add_watch(fd_, f.c_str(), IN_OPEN)] = f;
  }
  ~OpenWatch() { ::close(fd_); }
  std::vector<fs::path> opened() {
    std::vector<fs::path> names;
    // The buffer is read through inotify_event pointers, so it needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        // An event about the watched folder itself has no name and a len of 0, so its name field
        // must not be read.
        names.push_back(watched_[event->wd] / (event->len ? event->name : ""));
        // Events vary in length: len counts the name with its padding, and the next event starts
        // right after it.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
  std::map<int, fs::path> watched_;
};

// Refusing is not enough here: opening a FIFO or a device can block or have effects of its own, so
// the watch must also stay silent.
TEST(MediaFiles, ANameIsCheckedBeforeAnythingIsOpened) {
  fs::path dir = fs::temp_directory_path() / ("media-order-" + std::to_string(::getpid()));
  fs::path shm = fs::path("/dev/shm") / ("media-order-" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  fs::create_directories(shm);
  const fs::path video = dir / "out/video.mp4";
  // The three files have the same playable head, so a refusal cannot come from their contents.
  std::ofstream(video, std::ios::binary) << mp4_head;
  std::ofstream(dir / "other.mp4", std::ios::binary) << mp4_head;
  std::ofstream(shm / "video.mp4", std::ios::binary) << mp4_head;
  ASSERT_EQ(::mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);  // opened without O_NONBLOCK, it waits for a writer
  fs::create_symlink("/proc/self/environ", dir / "env.mp4");
  fs::create_symlink("/dev/zero", dir / "zero.wav");
  // A link to itself, which can never be resolved.
  fs::create_symlink("loop.mp4", dir / "loop.mp4");
  fs::create_symlink(shm, dir / "shm");
  MediaFiles media;
  media.allow(video.string());
  // Started after the files are written and the video is admitted, so none of those opens are
  // counted.
  OpenWatch watch{dir, dir / "out", shm};
  ASSERT_TRUE(watch.opened().empty());

  // Names nobody admitted: refused from the name alone.
  for (const std::string& name :
       {(dir / "other.mp4").string(), (dir / "fifo.mp4").string(), (dir / "env.mp4").string(),
        (dir / "zero.wav").string(), (dir / "loop.mp4").string(), (dir / "shm/video.mp4").string(),
        (dir / "out/../other.mp4").string(), (dir / "out/video.mp4/").string(), video.string() + "\0.txt"s,
        "/dev/zero"s, "/proc/self/environ"s, "/sys/kernel/notes"s, "out/video.mp4"s}) {
    // The name with "\0.txt" keeps its zero byte through the s suffix; a system call would stop
    // there and see the admitted path. The trailing slash and the relative spelling also differ
    // from what was admitted.
    EXPECT_FALSE(media.admitted(name)) << name;
    EXPECT_FALSE(media.open(name)) << name;
  }
  EXPECT_EQ(watch.opened(), std::vector<fs::path>{});

  // The admitted name, leading elsewhere now: refused on the resolved name or on what it leads
  // to, neither opened to be read.
  fs::rename(video, dir / "kept.mp4");
  // Each make puts something else at the admitted name and its undo clears it away, so the next
  // case starts with the name free.
  struct Swap {
    const char* what;
    std::function<void()> make, undo;
  } swaps[] = {
      {"its folder, a link into /dev",
       [&] {
         // The link leads to the shm folder, which holds a playable video.mp4, so only the
         // resolved path under /dev gives a reason to refuse.
         fs::rename(dir / "out", dir / "out.real");
         fs::create_directory_symlink(shm, dir / "out");
       },
       [&] {
         fs::remove(dir / "out");
         fs::rename(dir / "out.real", dir / "out");
       }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(video.c_str(), 0600), 0); }, [&] { fs::remove(video); }},
      // /dev/null's numbers: a device node outside /dev, which only its descriptor shows.
      {"a device node", [&] { ASSERT_EQ(::mknod(video.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << "needs root"; },
       [&] { fs::remove(video); }},
  };
  for (const auto& swap : swaps) {
    swap.make();
    // admitted looks at the name, which has not changed, so it still says yes; refusing is left to
    // open.
    EXPECT_TRUE(media.admitted(video.string())) << swap.what;
    EXPECT_FALSE(media.open(video.string())) << swap.what;
    EXPECT_EQ(watch.opened(), std::vector<fs::path>{}) << swap.what;
    swap.undo();
  }
  // Renaming keeps the file's identity, so the admission given at the start holds again.
  fs::rename(dir / "kept.mp4", video);
  EXPECT_TRUE(media.open(video.string()));
  EXPECT_EQ(watch.opened(), std::vector<fs::path>{video}) << "the watch sees what is opened";
  fs::remove_all(dir);
  fs::remove_all(shm);
}

TEST(MediaFiles, ANameThatIsNotUtf8IsServedByItsBytes) {
  fs::path dir = fs::temp_directory_path() / ("media-bytes-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The bytes FF and FE never occur in valid UTF-8, so any conversion of the name to text would
  // lose or change them.
  const std::string name = (dir / "\xFF\xFE \xE6\x88\x90\xE7\x89\x87 1.mp4").string();  // Latin-1 bytes beside UTF-8
  // The s suffix keeps the zero byte, giving 16 + 8 = 24 bytes; contents cut at the zero would be
  // shorter.
  const std::string bytes = mp4_head + "\x80\xFF\x00 body"s;
  std::ofstream(name, std::ios::binary) << bytes;
  MediaFiles media;
  media.allow(name);

  // The page's address carries every byte of the name percent-encoded.
  std::string query = "path=";
  // Unsigned, so that a byte such as 0xE6 gives the indexes 14 and 6, hence %E6, and not a
  // negative index.
  for (unsigned char c : name) {
    static const char digits[] = "0123456789ABCDEF";
    query += {'%', digits[c >> 4], digits[c & 15]};
  }
  auto requested = query_value(query, "path");
  ASSERT_EQ(requested, name);
  auto file = media.open(*requested);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->path, name);
  EXPECT_EQ(contents(*file), bytes);
  fs::remove_all(dir);
}

// First each replacement is tried while nothing moves, then the folder is switched by another
// thread during the opens.
TEST(MediaFiles, AFileSwappedInAfterAdmissionIsNeverServed) {
  fs::path dir = fs::temp_directory_path() / ("media-swap-" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "other");
  const fs::path video = dir / "out/video.mp4";
  std::ofstream(video, std::ios::binary) << mp4_head << "admitted";
  std::ofstream(dir / "other/video.mp4", std::ios::binary) << mp4_head << "not admitted";
  MediaFiles media;
  media.allow(video.string());
  // The admitted file is moved aside rather than deleted, so that it can come back later as the
  // same file.
  fs::rename(video, dir / "kept.mp4");

  // The hard link is the hardest case: its path is the admitted one, it is a regular file and its
  // head is playable, so only the file's identity tells it apart.
  struct Swap {
    const char* what;
    std::function<void()> make;
  } swaps[] = {
      {"a link to /etc/passwd", [&] { fs::create_symlink("/etc/passwd", video); }},
      {"a link to other media", [&] { fs::create_symlink(dir / "other/video.mp4", video); }},
      {"a hard link of other media", [&] { fs::create_hard_link(dir / "other/video.mp4", video); }},
      // Opening a FIFO that has no writer would wait for one for ever.
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(video.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(video); }},
  };
  for (const auto& swap : swaps) {
    swap.make();
    EXPECT_FALSE(media.open(video.string())) << swap.what;
    // Removes the entry at the name itself, not what a link leads to, and works for the empty
    // folder too.
    fs::remove(video);
  }
  // Its folder swapped for a link to another one.
  fs::rename(dir / "kept.mp4", video);
  fs::rename(dir / "out", dir / "out.real");
  fs::create_directory_symlink(dir / "other", dir / "out");
  // The other folder has a playable file of the same name, so the full path as written still leads
  // to media.
  EXPECT_FALSE(media.open(video.string()));
  fs::remove(dir / "out");
  fs::rename(dir / "out.real", dir / "out");
  // The refusals in between have not used up the admission.
  ASSERT_TRUE(media.open(video.string()));
  EXPECT_EQ(contents(*media.open(video.string())), mp4_head + "admitted");

  // The folder flips between itself and a link while the file is opened: whatever opens is
  // the admitted file, never the one the name led to a moment later.
  std::atomic<bool> stop = false;
  // Each round passes through moments when the name is missing, leads to the other file, or is
  // right again.
  std::thread flipper([&] {
    while (!stop) {
      fs::rename(dir / "out", dir / "out.real");
      fs::create_directory_symlink(dir / "other", dir / "out");
      fs::remove(dir / "out");
      fs::rename(dir / "out.real", dir / "out");
    }
  });
  int served = 0;
  for (int i = 0; i < 20000; ++i) {
    // A refusal is a correct answer while the folder is away, so only successful opens are
    // checked.
    if (auto file = media.open(video.string())) {
      ++served;
      ASSERT_EQ(contents(*file), mp4_head + "admitted");
    }
  }
  stop = true;
  flipper.join();
  // With no successful open the comparison in the loop would never have run and the test would
  // prove nothing.
  EXPECT_GT(served, 0);
  fs::remove_all(dir);
}

TEST(MediaFiles, AdmitsOnlyRegularVideoAndAudioFilesOutsideTheKernelsTrees) {
  fs::path dir = fs::temp_directory_path() / ("media-kinds-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The ending and the first bytes must agree. WAV and AVI both begin with RIFF and differ only
  // from the ninth byte on, so the head has to be read that far. Endings count in either case, and
  // just the last one counts: a.mp4.txt is refused.
  struct Case {
    const char* name;
    std::string head;
    bool playable;
  } cases[] = {
      {"a.mp4", mp4_head, true},
      {"a.MOV", "\0\0\0\x08wide"s, true},
      {"a.m4a", "\0\0\0\x20" "ftypM4A \0\0\0\0"s, true},
      {"a.webm", "\x1A\x45\xDF\xA3rest"s, true},
      {"a.ogg", "OggS\0rest"s, true},
      {"a.wav", "RIFF\x24\0\0\0WAVEfmt "s, true},
      {"a.avi", "RIFF\x24\0\0\0AVI LIST"s, true},
      {"a.mp3", "ID3\x04\0\0\0\0"s, true},
      {"b.mp3", "\xFF\xFB\x90\x64"s, true},
      {"a.flac", "fLaC\0\0\0\x22"s, true},
      {"a.wav", "RIFF\x24\0\0\0AVI LIST"s, false},  // video bytes under an audio name
      {"a.avi", "ID3\x04\0\0\0\0"s, false},
      {"a.mp4", ""s, false},
      {"a.mp4", "#!/bin/sh\nrm -rf /"s, false},
      {"shadow", "root:$y$j9T$:19000:0:99999:7:::"s, false},
      {"a.txt", mp4_head, false},
      {"a.mp4.txt", mp4_head, false},
  };
  for (const auto& c : cases) {
    fs::path file = dir / c.name;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is opened below.
    std::ofstream(file, std::ios::binary) << c.head;
    EXPECT_EQ(open_playable_media(file.string()).ok(), c.playable) << c.name << " " << c.head;
    fs::remove(file);
  }

  // The kernel's trees are refused by their real path, whatever a link is named.
  fs::create_symlink("/proc/self/environ", dir / "env.mp4");
  fs::create_symlink("/dev/zero", dir / "zero.mp4");
  MediaFiles media;
  for (fs::path p : {fs::path("/proc/self/environ"), fs::path("/etc/shadow"), fs::path("/dev/null"),
                     dir / "env.mp4", dir / "zero.mp4", fs::path("/sys/kernel/notes")}) {
    // allow is called on every one of these paths, so it has to turn them down itself or leave it
    // to open.
    media.allow(p.string());
    EXPECT_FALSE(media.open(p.string())) << p;
  }
  EXPECT_TRUE(is_pseudo_file_path("/proc"));
  EXPECT_TRUE(is_pseudo_file_path("/dev/shm/a.mp4"));
  // Whole path components are compared from the root: "/devices" merely begins with the same
  // letters as "/dev", and "proc" further down a path does not count.
  EXPECT_FALSE(is_pseudo_file_path("/devices/a.mp4"));
  EXPECT_FALSE(is_pseudo_file_path("/home/proc/a.mp4"));
  fs::remove_all(dir);
}

// A range that cannot be met gives 416, while a header that is malformed, reversed or lists
// several ranges is ignored and the whole file is sent. With 100 bytes, "bytes=-10" means the last
// ten, 90 to 99, and ends beyond the file are cut to 99.
TEST(ByteRange, Parsing) {
  struct Case {
    const char* header;
    std::uint64_t size;
    const char* expected;  // "first-last", "whole", or "416"
  } cases[] = {
      {"", 100, "whole"},           {"bytes=0-", 100, "0-99"},     {"bytes=10-19", 100, "10-19"},
      {"bytes=90-200", 100, "90-99"}, {"bytes=-10", 100, "90-99"}, {"bytes=-500", 100, "0-99"},
      {"bytes=100-", 100, "416"},   {"bytes=-0", 100, "416"},      {"bytes=5-1", 100, "whole"},
      {"bytes=0-1,5-6", 100, "whole"}, {"items=0-1", 100, "whole"}, {"bytes=x-", 100, "whole"},
      {"bytes=0-", 0, "416"},
  };
  for (const auto& c : cases) {
    auto r = parse_byte_range(c.header, c.size);
    // The result is nested: an empty outer value means 416, an empty inner one means no range
    // applies, and otherwise both ends are inclusive.
    std::string got = !r ? "416" : !*r ? "whole" : std::to_string((*r)->first) + "-" + std::to_string((*r)->last);
    EXPECT_EQ(got, c.expected) << c.header;
  }
}

TEST(QueryValue, FindsAndDecodes) {
  EXPECT_EQ(query_value("path=%2Ftmp%2Fa%20b.mp4", "path"), "/tmp/a b.mp4");
  // The first of repeated keys wins. A key must match whole, so "paths" is not "path", and a key
  // without "=" gives an empty value rather than none.
  EXPECT_EQ(query_value("x=1&path=/v.mp4&path=/w.mp4", "path"), "/v.mp4");
  EXPECT_EQ(query_value("paths=1", "path"), std::nullopt);
  EXPECT_EQ(query_value("path", "path"), "");
  EXPECT_EQ(query_value("path=%FF%2F%e6%88%90+1", "path"), "\xFF/\xE6\x88\x90 1") << "bytes as they were encoded";
}

}  // namespace
}  // namespace pelkin
