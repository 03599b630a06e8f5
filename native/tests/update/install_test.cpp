// Unpacking and swapping in a package: what may not land outside the new
// folder, the modes it lands with, a swap or a rollback that fails, what
// earlier updates left behind, and the update lock of a user's install that
// root started.
#include "update/install.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>

#include "lib/fd_io.h"
#include "lib/process.h"
#include "signing.h"
#include "update/package.h"
#include "update/privileged_install.h"
#include "update/restart.h"
#include "update/update_lock.h"

namespace pelkin::update {
namespace {

using namespace pelkin::testing;

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("pelkin-install-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    install = root / "apps" / "Pelkin";
    write_file(install / "pelkin", "old");
    write_file(install / kInstallMarker, "");
    write_file(root / "outside" / "keep.txt", "keep");
  }
  void TearDown() override {
    for (const auto& e : fs::directory_iterator(root / "apps"))
      if (e.is_directory()) set_immutable(e.path(), false);
    fs::remove_all(root);
  }

  // The package staged as a download would be, then installed.
  Result<Swapped> install_bytes(const std::string& package) {
    auto staging = TRY(stage_for(install));
    write_file(staging.package(), package);
    return install_package(staging, "", install, kPkexec);
  }
  // A folder that nobody, root included, may rename (as root, on ext4).
  static void set_immutable(const fs::path& folder, bool on) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << folder;
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << folder;
    ::close(fd);
  }
  // The names in `dir`, but the update lock's file, which an update leaves for good.
  std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path() != update_lock_file(install)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The clean-up at start, as a program handed `held` (or none) makes it.
  void clean_up(const std::optional<fs::path>& keep, std::shared_ptr<UniqueFd> held) {
    if (auto lock = lock_for_clean_up(install, std::move(held))) remove_leftovers(install, keep);
  }

  fs::path root, install;
};

TEST_F(Install, RefusesEntriesThatLeadOut) {
  auto base = release_entries("0.4.1");
  struct Case {
    const char* what;
    Entry bad;
    const char* error;
  };
  const Case cases[] = {
      {"a path with ..",
       {Entry::file, "./data/../../outside/keep.txt", "overwritten"},
       "the update package holds a path outside its folder: ./data/../../outside/keep.txt"},
      {"an absolute path", {Entry::file, (root / "outside/keep.txt").string(), "overwritten"}, nullptr},
      {"a link to an absolute path",
       {Entry::symlink, "./out", (root / "outside").string()},
       "the update package holds a link that leads out of its folder: ./out"},
      {"a link climbing out",
       {Entry::symlink, "./data/out", "../../outside"},
       "the update package holds a link that leads out of its folder: ./data/out"},
      {"a hard link to a file outside",
       {Entry::hardlink, "./hard", "../outside/keep.txt"},
       "the update package holds a link that leads out of its folder: ./hard"},
  };
  for (const auto& c : cases) {
    auto entries = base;
    entries.push_back(c.bad);
    auto installed = install_bytes(make_package(entries));
    ASSERT_FALSE(installed) << c.what;
    if (c.error) {
      EXPECT_EQ(installed.error(), c.error) << c.what;
    }
    EXPECT_EQ(read_file(install / "pelkin"), "old") << c.what;
    EXPECT_EQ(read_file(root / "outside" / "keep.txt"), "keep") << c.what;
    EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"}) << c.what << ": the staging folder is gone";
  }
}

TEST_F(Install, RefusesLinksThatOnlyTogetherLeadOut) {
  auto entries = release_entries("0.4.1");
  entries.push_back({Entry::symlink, "./here", "."});
  entries.push_back({Entry::symlink, "./up", "here/.."});
  auto installed = install_bytes(make_package(entries));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "the update package holds a link that leads out of its folder: up");
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

TEST_F(Install, KeepsLinksInside) {
  auto entries = release_entries("0.4.1");
  entries.push_back({Entry::symlink, "./data/program", "../pelkin"});
  entries.push_back({Entry::hardlink, "./data/same-notes.txt", "./data/notes.txt"});
  entries.push_back({Entry::file, "./setuid", "x", 04777});
  entries.push_back({Entry::file, "./open/shared.txt", "s", 0666});  // its folder made by the unpacker
  entries.push_back({Entry::file, "./private", "p", 0});
  auto installed = install_bytes(make_package(entries));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(install / "data/program"), "#!/bin/sh\necho 0.4.1\n");
  EXPECT_EQ(read_file(install / "data/same-notes.txt"), "release 0.4.1\n");
  const std::pair<const char*, int> modes[] = {
      {"setuid", 0755}, {"open", 0755}, {"open/shared.txt", 0644}, {"private", 0600}, {".", 0755}};
  for (const auto& [name, mode] : modes)
    EXPECT_EQ(fs::status(install / name).permissions(), fs::perms(mode))
        << name << ": no set-id bits, nothing writable by others, the owner's to read and replace";
  EXPECT_EQ(read_file(*installed->replaced / "pelkin"), "old");
  EXPECT_EQ(names_in(root / "apps").size(), 2u) << "the new folder and the old one; the staging folder is gone";
}

// A file system without the exchange of names, such as NFS: while set,
// renameat2 answers RENAME_EXCHANGE with EINVAL, as such a file system does.
// The update code's calls reach the definition below the namespace: one in the
// program comes before the C library's.
std::atomic<bool> exchange_refused{false};

// The swap and the put-back, on a file system with the exchange of names and on one without.
class InstallOn : public Install, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Install::SetUp();
    exchange_refused = !GetParam();
  }
  void TearDown() override {
    exchange_refused = false;
    Install::TearDown();
  }
};
INSTANTIATE_TEST_SUITE_P(FileSystems, InstallOn, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Exchanging" : "Renaming"; });

// The swap is one exchange of names (or two renames, the first undone): when
// it fails, the install path still names the old program and nothing is left
// beside it.
TEST_P(InstallOn, SwapThatFailsLeavesTheOldProgramInPlace) {
  set_immutable(install, true);  // so that this user's staging still goes beside it
  Result<Swapped> installed = fail("not staged");
  {
    auto staging = Staging::create(install.parent_path(), install);
    ASSERT_TRUE(staging && staging->beside_install());
    write_file(staging->package(), make_package(release_entries("0.4.1")));
    installed = install_package(*staging, "", install, kPkexec);
  }
  set_immutable(install, false);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "swapping the new install folder in failed: Operation not permitted");
  EXPECT_EQ(read_file(install / "pelkin"), "old");
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

// A restart that cannot start the new program puts the old one back; when
// even that fails, the error says so and where the old program is, and both
// stay whole.
TEST_P(InstallOn, RestartThatCannotStartTheNewProgramRollsBack) {
  for (bool back_fails : {false, true}) {
    auto installed = install_bytes(make_package(release_entries("0.4.1")));
    ASSERT_TRUE(installed) << installed.error();
    fs::permissions(install / "pelkin", fs::perms(0644));
    if (back_fails) set_immutable(*installed->replaced, true);
    std::string error = restart_into(*installed).text;
    std::string not_started =
        "the new program cannot be started: " + (install / "pelkin").string() + " is not an executable file";
    if (!back_fails) {
      EXPECT_EQ(error, not_started);
      EXPECT_EQ(read_file(install / "pelkin"), "old");
      EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
      continue;
    }
    EXPECT_EQ(error, not_started +
                         "; putting the old install folder back failed: Operation not permitted; "
                         "the old program is kept in " +
                         installed->replaced->string());
    EXPECT_EQ(read_file(install / "pelkin"), "#!/bin/sh\necho 0.4.1\n");
    EXPECT_EQ(read_file(*installed->replaced / "pelkin"), "old");
    set_immutable(*installed->replaced, false);
  }
}

// The clean-up at start leaves an update under way alone, in another
// instance as in this one: its staging folder, and the old folder it keeps
// until the new program has come up; the program that was handed the lock
// removes all but the folder it keeps itself.
TEST_F(Install, CleanUpLeavesWhatAnUpdateUnderWayUses) {
  write_file(root / "apps" / ".Pelkin.update-stale" / "package.tar.gz", "left by a crash");
  Result<Swapped> installed = fail("not staged");
  {
    auto staging = stage_for(install);
    ASSERT_TRUE(staging) << staging.error();
    clean_up(std::nullopt, nullptr);
    EXPECT_EQ(names_in(root / "apps").size(), 3u) << "the staging folder, the stale one and the install";
    EXPECT_EQ(stage_for(install).error(), "an update is already being installed");
    write_file(staging->package(), make_package(release_entries("0.4.1")));
    installed = install_package(*staging, "", install, kPkexec);
  }
  ASSERT_TRUE(installed) << installed.error();
  clean_up(std::nullopt, nullptr);
  ASSERT_TRUE(fs::exists(*installed->replaced)) << "kept for the rollback";

  clean_up(installed->replaced, installed->lock);
  EXPECT_EQ(names_in(root / "apps"), (std::vector<std::string>{installed->replaced->filename().string(), "Pelkin"}));
  installed->lock.reset();
  clean_up(std::nullopt, nullptr);
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

TEST_F(Install, OnlyAnInstallFolderIsReplaced) {
  fs::remove(install / kInstallMarker);
  auto installed = install_bytes(make_package(release_entries("0.4.1")));
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("is not a Pelkin install folder"), std::string::npos) << installed.error();
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

TEST_F(Install, RemovesOnlyWhatUpdatesLeftBesideTheInstall) {
  write_file(root / "apps" / ".Pelkin.old-1234" / "pelkin", "old");
  write_file(root / "apps" / "Other" / "x", "x");
  remove_replaced_install(root / "apps" / "Other", install);
  remove_replaced_install(root / "outside", install);
  remove_replaced_install(root / "apps" / ".Pelkin.old-1234", install);
  EXPECT_EQ(names_in(root / "apps"), (std::vector<std::string>{"Other", "Pelkin"}));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));

  for (const char* left : {".Pelkin.update-1", ".Pelkin.old-2", ".Pelkin.failed-3", ".Pelkin.old-kept", ".Pelkin.notes",
                           ".Other.old-4", ".Pelkin.updated"})
    write_file(root / "apps" / left / "x", "x");
  write_file(root / "apps" / ".Pelkin.update-5", "a file too");
  ASSERT_TRUE(take_update_lock(install));
  remove_leftovers(install, root / "apps" / ".Pelkin.old-kept");
  EXPECT_EQ(names_in(root / "apps"), (std::vector<std::string>{".Other.old-4", ".Pelkin.notes", ".Pelkin.old-kept",
                                                               ".Pelkin.updated", "Other", "Pelkin"}));
  EXPECT_TRUE(fs::is_regular_file(update_lock_file(install))) << "the update lock's file is no leftover";
}

// The unpacker refuses to write through links: a folder reached through one
// (a temporary directory under a linked path) is resolved first.
TEST_F(Install, UnpacksIntoAFolderReachedThroughALink) {
  fs::create_directory_symlink(root / "outside", root / "linked");
  write_file(root / "package.tar.gz", make_package(release_entries("0.4.1")));
  auto unpacked = unpack_package(root / "package.tar.gz", root / "linked" / "new");
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(read_file(root / "outside" / "new" / "data" / "notes.txt"), "release 0.4.1\n");

  fs::create_directory_symlink(root / "apps", root / "apps-link");
  install = root / "apps-link" / "Pelkin";
  auto installed = install_bytes(make_package(release_entries("0.4.1")));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(root / "apps" / "Pelkin" / "pelkin"), "#!/bin/sh\necho 0.4.1\n");
}

constexpr uid_t kNobody = 65534;

std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read_some(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The install of another user than root (nobody): a start as root (the tests
// run as root) leaves its update lock theirs, and a file in the lock's place
// that they cannot use says what to remove.
class UserInstall : public Install {
 protected:
  void SetUp() override {
    Install::SetUp();
    for (const fs::path& folder : {root / "apps", install}) ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    lock = update_lock_file(install);
  }

  struct Ran {
    std::string out, err;
  };
  // `body` run by the user nobody in a child: what it returns, and what it wrote to standard error.
  static Ran as_user(const std::function<std::string()>& body) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {"no pipes", ""};
    UniqueFd out_read(out[0]), out_write(out[1]), err_read(err[0]), err_write(err[1]);
    ProcessSpec spec;
    spec.fds = {-1, out_write.get(), err_write.get()};
    spec.instead_of_exec = [&](const ChildPlan& plan) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0)
        report_failure(plan.report, errno);
      ::close(plan.report);
      (void)write_all(STDOUT_FILENO, body());
    };
    auto pid = start_process(spec);
    out_write = UniqueFd();
    err_write = UniqueFd();
    if (!pid) return {"not started: " + pid.error(), ""};
    Ran ran{read_to_end(out_read.get()), read_to_end(err_read.get())};
    (void)reap(*pid);
    return ran;
  }
  // The user's update as far as its staging, which takes the lock.
  std::string user_stages() const {
    return as_user([this] {
             auto staging = stage_for(install);
             return staging ? std::string("staged") : staging.error();
           })
        .out;
  }

  static void root_only_file(const fs::path& path) {
    write_file(path, "");
    fs::permissions(path, fs::perms(0600));
  }

  static struct stat stat_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
  }

  fs::path lock;
};

TEST_F(UserInstall, AStartAsRootLeavesTheLockTheUsers) {
  auto held = lock_for_clean_up(install, nullptr);
  ASSERT_TRUE(held) << "root cleans up the user's install under its lock";
  struct stat st = stat_of(lock);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(user_stages(), "an update is already being installed") << "the one lock, while root holds it";
  held.reset();
  EXPECT_EQ(user_stages(), "staged");
  EXPECT_TRUE(take_update_lock(install)) << "root takes the user's lock too";
}

TEST_F(UserInstall, AFileTheUserCannotUseAsTheLockSaysWhatToRemove) {
  const std::string remove_it = "the update lock " + lock.string() +
                                " is not a file of the install folder's owner alone; remove it and try again";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool root_gives_it_to_the_user;
  };
  const Case cases[] = {
      {"root's own, as a start as root left it before", [&] { root_only_file(lock); }, true},
      // Given to the user, the other name would be theirs too.
      {"a link to another of root's files",
       [&] {
         root_only_file(root / "secret");
         fs::create_hard_link(root / "secret", lock);
       },
       false},
      {"a symbolic link", [&] { fs::create_symlink("/etc/passwd", lock); }, false},
  };
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(user_stages(), remove_it) << c.what;
    Ran start = as_user([this] { return lock_for_clean_up(install, nullptr) ? "locked" : "none"; });
    EXPECT_EQ(start.out, "none") << c.what;
    EXPECT_EQ(start.err, "[Pelkin] " + remove_it + "\n") << c.what << ": the start says so too";

    auto by_root = take_update_lock(install);
    if (c.root_gives_it_to_the_user) {
      ASSERT_TRUE(by_root) << c.what << ": " << by_root.error();
      by_root = UniqueFd();
      EXPECT_EQ(stat_of(lock).st_uid, kNobody) << c.what;
      EXPECT_EQ(user_stages(), "staged") << c.what;
    } else {
      ASSERT_FALSE(by_root) << c.what;
      EXPECT_EQ(by_root.error(), remove_it) << c.what;
      EXPECT_EQ(stat_of(lock).st_uid, 0u) << c.what;
    }
    fs::remove(lock);
    fs::remove(root / "secret");
  }
}

}  // namespace
}  // namespace pelkin::update

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) noexcept {
  if ((flags & RENAME_EXCHANGE) && pelkin::update::exchange_refused) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}
