// The install with administrator rights, run as root (the tests run as root)
// through stand-ins for pkexec, given by their fixed paths: the real program of
// a test install folder (the test build, with the build's test key) takes the
// package on its input, checks it and swaps it in, while a writer of the
// user's changes what it can.
#include "update/privileged_install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "lib/fd_io.h"
#include "lib/process.h"
#include "signing.h"
#include "update/commands.h"
#include "update/install.h"
#include "update/release.h"
#include "update/update_lock.h"

namespace pelkin::update {
namespace {

using namespace pelkin::testing;

// `path` locked (flock, exclusive) by the user nobody, as any local user may
// try, for as long as this lives.
class HeldByNobody {
 public:
  explicit HeldByNobody(const fs::path& path) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    UniqueFd told(ends[0]), tell(ends[1]), quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ProcessSpec spec;
    spec.argv = {"/usr/bin/setpriv",
                 "--reuid=65534",
                 "--regid=65534",
                 "--clear-groups",
                 "--",
                 "/usr/bin/flock",
                 "-n",
                 "-x",
                 "-o",
                 path.string(),
                 "/bin/sh",
                 "-c",
                 "echo held; exec sleep 60"};
    spec.fds = {-1, tell.get(), quiet.get()};
    spec.own_group = true;
    if (auto pid = start_process(spec)) pid_ = *pid;
    tell = UniqueFd();
    char word[5] = {};
    held_ = pid_ > 0 && read_some(told.get(), word, 4) == 4 && std::string_view(word) == "held";
  }
  ~HeldByNobody() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    (void)reap(pid_);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class PrivilegedInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("pelkin-rights-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    install = root / "apps" / "Pelkin";
    fs::create_directories(install);
    fs::copy_file(PELKIN_UPDATE_TEST_PROGRAM, install / kProgramName);
    write_file(install / kInstallMarker, "Pelkin install folder\n");
    // The user's temporary directory, reached through a link.
    fs::create_directories(root / "tmp-real");
    fs::create_directory_symlink(root / "tmp-real", root / "tmp");
    write_file(root / "bin" / "grant",
               "#!/bin/sh\n"
               "touch \"$PROMPT/open\"\n"
               "while [ ! -e \"$PROMPT/closed\" ]; do sleep 0.02; done\n"
               "exec \"$@\"\n");
    write_file(root / "bin" / "refuse", "#!/bin/sh\nexit 126\n");
    // Grants, but opens the install folder's folder to others while the prompt is open.
    write_file(root / "bin" / "loosen", "#!/bin/sh\nchmod 1777 \"$APPS\"\nexec \"$@\"\n");
    // Grants, but the step can start no process, so no keeper of the old folder.
    write_file(root / "bin" / "no-keeper", "#!/bin/sh\nexec " PELKIN_REFUSE_FORK " \"$@\"\n");
    for (const char* name : {"grant", "refuse", "loosen", "no-keeper"})
      fs::permissions(root / "bin" / name, fs::perms(0755));
    fs::create_directories(root / "prompt");
    ::setenv("PROMPT", (root / "prompt").c_str(), 1);
    ::setenv("APPS", (root / "apps").c_str(), 1);
    key = TestKey{fs::path(PELKIN_UPDATE_TEST_KEYS) / "key.pub", fs::path(PELKIN_UPDATE_TEST_KEYS) / "key.sec", ""};
    old_program = inode(install / kProgramName);
  }
  void TearDown() override {
    ::unsetenv("PROMPT");
    ::unsetenv("APPS");
    fs::remove_all(root);
  }

  // Signed as `signed_as`'s package by the test build's key.
  std::string signature_of(const std::string& package, const std::string& signed_as) {
    return sign(key, package, root / "sign" / package_file_name(signed_as, this_build(signed_as)));
  }

  // Downloaded into the user's staging folder, then handed to the privileged
  // step through the stand-in `pkexec` of root/bin.
  Result<Swapped> install_with(const std::string& package, const std::string& signature, const char* pkexec) {
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    auto staging = Staging::create(fs::temp_directory_path(), install);
    ::unsetenv("TMPDIR");
    if (!staging) return std::move(staging).take_error();
    EXPECT_FALSE(staging->beside_install());
    write_file(staging->package(), package);
    return install_package(*staging, signature, install, root / "bin" / pkexec);
  }

  static ino_t inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // What lies beside the install folder, but the update lock's file, which the step leaves for good.
  std::vector<std::string> beside_install() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "apps"))
      if (e.path() != update_lock_file(install)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The install folder and the old one the privileged step keeps beside it, root's alone.
  bool keeps_old_folder() {
    auto names = beside_install();
    if (names.size() != 2 || !names[0].starts_with(".Pelkin.old-") || names[1] != "Pelkin") return false;
    struct stat st {};
    return ::lstat((root / "apps" / names[0]).c_str(), &st) == 0 && st.st_uid == 0 && (st.st_mode & 022) == 0;
  }

  // No keeper holds the install's update lock (it has ended).
  bool lock_free() { return take_update_lock(install).ok(); }

  static bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  fs::path root, install;
  TestKey key;
  ino_t old_program = 0;  // the installed program (a copy of the test build) is large: compared by inode
};

// What the user can reach while the prompt is open: the downloaded package and
// everything else in its staging folder. Swapping bytes, setting the set-user-id
// bit and putting links in place must change nothing of what lands.
TEST_F(PrivilegedInstall, InstallsExactlyTheSignedContent) {
  auto entries = release_entries("0.4.1");
  entries.push_back({Entry::file, "./tool", "#!/bin/sh\n", 06777});
  entries.push_back({Entry::dir, "./open", "", 0777});
  entries.push_back({Entry::file, "./open/shared.txt", "shared\n", 0666});
  std::string package = make_package(entries);
  std::string signature = signature_of(package, "0.4.1");

  std::atomic<bool> finished{false};
  std::thread writer([&] {
    while (!fs::exists(root / "prompt" / "open") && !finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int round = 0; !finished && round < 200; ++round) {
      std::error_code ec, walk;
      // The staging folder goes away under the walk once the install is over: a failed step ends it.
      for (fs::recursive_directory_iterator it(root / "tmp-real", walk), end; !walk && it != end; it.increment(walk)) {
        const fs::directory_entry& e = *it;
        if (e.is_symlink(ec) || !e.is_regular_file(ec)) continue;
        std::string bytes = read_file(e.path());
        if (bytes.size() > 2) std::swap(bytes[bytes.size() / 2], bytes[bytes.size() / 2 + 1]);
        std::ofstream(e.path(), std::ios::binary | std::ios::in | std::ios::out) << bytes;
        ::chmod(e.path().c_str(), 06777);
        fs::path moved = e.path().string() + ".moved";
        fs::rename(e.path(), moved, ec);
        fs::create_symlink("/etc/passwd", e.path(), ec);
      }
      if (round == 0) write_file(root / "prompt" / "closed", "");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  auto installed = install_with(package, signature, "grant");
  finished = true;
  writer.join();
  ASSERT_TRUE(installed) << installed.error();
  ASSERT_TRUE(installed->keeper) << "the privileged step keeps the old folder";
  EXPECT_TRUE(keeps_old_folder());

  std::map<std::string, std::string> landed;
  for (const auto& e : fs::recursive_directory_iterator(install)) {
    struct stat st {};
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    std::string name = e.path().lexically_relative(install).string();
    EXPECT_EQ(st.st_mode & 07022, 0u) << name << ": no set-id bits, nothing writable by group or others";
    EXPECT_EQ(st.st_uid, 0u) << name;
    landed[name] = S_ISDIR(st.st_mode) ? "(folder)" : read_file(e.path());
  }
  std::map<std::string, std::string> signed_content = {{".pelkin-install", "Pelkin install folder\n"},
                                                       {"pelkin", "#!/bin/sh\necho 0.4.1\n"},
                                                       {"data", "(folder)"},
                                                       {"data/notes.txt", "release 0.4.1\n"},
                                                       {"tool", "#!/bin/sh\n"},
                                                       {"open", "(folder)"},
                                                       {"open/shared.txt", "shared\n"}};
  EXPECT_EQ(landed, signed_content);
  tell_keeper_up(installed->keeper->get());
  EXPECT_TRUE(wait_until([&] { return beside_install() == std::vector<std::string>{"Pelkin"}; }))
      << "the old folder goes once the new program came up";
}

// Until the new program has come up, the old folder can come back without a second prompt.
TEST_F(PrivilegedInstall, PutsTheOldFolderBackUntilTheNewProgramCameUp) {
  std::string package = make_package(release_entries("0.4.1"));
  std::string signature = signature_of(package, "0.4.1");
  const std::pair<const char*, std::function<void(Result<Swapped>&)>> cases[] = {
      {"asked to", [](Result<Swapped>& installed) { ASSERT_TRUE(roll_back(*installed)); }},
      {"the user's side ended without a word", [](Result<Swapped>& installed) { installed->keeper.reset(); }},
  };
  for (const auto& [what, end] : cases) {
    write_file(root / "prompt" / "closed", "");
    auto installed = install_with(package, signature, "grant");
    ASSERT_TRUE(installed && installed->keeper) << what;
    ASSERT_NE(inode(install / kProgramName), old_program) << what;
    EXPECT_TRUE(keeps_old_folder()) << what;
    end(installed);
    EXPECT_TRUE(wait_until([&] {
      return inode(install / kProgramName) == old_program && beside_install() == std::vector<std::string>{"Pelkin"} &&
             lock_free();
    })) << what;
  }
}

TEST_F(PrivilegedInstall, RefusesWhatItCannotVouchFor) {
  std::string package = make_package(release_entries("0.4.1"));
  std::string good = signature_of(package, "0.4.1");
  std::string rights_failed = "replacing " + install.string() + " with administrator rights failed: ";
  std::string open_to_others = install.string() + " can be changed by others than root (" + (root / "apps").string() +
                               "), so it is not run with administrator rights; nothing was installed";
  struct Case {
    const char* what;
    std::string package, signature;
    const char* pkexec;
    std::function<void()> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"the request dismissed", package, good, "refuse", nullptr,
       "administrator rights to replace " + install.string() + " were refused; nothing was installed"},
      {"another package than the signed one", make_package(release_entries("0.4.2")), good, "grant", nullptr,
       rights_failed + "the update signature does not match the downloaded package; nothing was installed"},
      {"a signed package no newer than the installed program", package, signature_of(package, "0.4.0"), "grant",
       nullptr,
       rights_failed + "the update package pelkin-0.4.0-linux-" + this_build("0.4.0").arch +
           ".tar.gz is not newer than the installed version 0.4.0; nothing was installed"},
      {"an installed program that others can change", package, good, "grant",
       [&] { fs::permissions(install / kProgramName, fs::perms(0775)); },
       (install / kProgramName).string() + " can be changed by others than root (" + (install / kProgramName).string() +
           "), so it is not run with administrator rights; nothing was installed"},
      // Sticky or not: others could make names beside the install, such as the update lock's file's.
      {"an install folder in a folder that others can write to", package, good, "grant",
       [&] { fs::permissions(root / "apps", fs::perms(01777)); }, open_to_others},
      {"a folder opened to others while the prompt is open", package, good, "loosen", nullptr,
       rights_failed + open_to_others},
      // Nothing could put the old folder back should the new program end before it came up.
      {"a step that can start no keeper of the old folder", package, good, "no-keeper", nullptr,
       rights_failed + "starting the keeper of the old install folder failed: Resource temporarily unavailable; "
                       "nothing was installed"},
  };
  for (const auto& c : cases) {
    write_file(root / "prompt" / "closed", "");
    if (c.arrange) c.arrange();
    auto installed = install_with(c.package, c.signature, c.pkexec);
    ASSERT_FALSE(installed) << c.what;
    EXPECT_EQ(installed.error(), c.error) << c.what;
    EXPECT_EQ(inode(install / kProgramName), old_program) << c.what;
    EXPECT_EQ(beside_install(), std::vector<std::string>{"Pelkin"}) << c.what;
    fs::permissions(install / kProgramName, fs::perms(0755));
    fs::permissions(root / "apps", fs::perms(0755));
  }
}

// A keeper that ended without its word (a reboot while the new program
// started) leaves root's old folder: the next privileged step removes it, and
// what an earlier step left unfinished, but never while a keeper still holds
// the update lock.
TEST_F(PrivilegedInstall, RemovesWhatEarlierPrivilegedInstallsLeft) {
  const std::vector<std::string> left = {".Pelkin.old-0123456789abcdef", ".Pelkin.update-0123456789abcdef", "Pelkin"};
  write_file(root / "apps" / left[0] / kProgramName, "an old program");
  write_file(root / "apps" / left[1] / "package.tar.gz", "half a package");
  std::string package = make_package(release_entries("0.4.1"));
  std::string signature = signature_of(package, "0.4.1");
  write_file(root / "prompt" / "closed", "");
  {
    auto live_keeper = take_update_lock(install);
    ASSERT_TRUE(live_keeper) << live_keeper.error();
    auto refused = install_with(package, signature, "grant");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "replacing " + install.string() +
                                   " with administrator rights failed: an update is already being installed; "
                                   "nothing was installed");
    EXPECT_EQ(beside_install(), left);
  }
  auto installed = install_with(package, signature, "grant");
  ASSERT_TRUE(installed && installed->keeper) << (installed ? "" : installed.error());
  EXPECT_TRUE(keeps_old_folder()) << "only the old folder of this install is left";
  EXPECT_FALSE(lock_free()) << "the keeper holds the lock";
  tell_keeper_up(installed->keeper->get());
  EXPECT_TRUE(wait_until([&] { return beside_install() == std::vector<std::string>{"Pelkin"} && lock_free(); }));
}

// Another local user who may read the folder that holds root's install (and
// so lock that folder) can open no lock of the install: root's step goes on.
TEST_F(PrivilegedInstall, AnotherUserCannotHoldUpTheInstall) {
  ASSERT_TRUE(take_update_lock(install)) << "root's lock file, as an earlier install leaves it";
  HeldByNobody folder(root / "apps"), lock_file(update_lock_file(install));
  EXPECT_TRUE(folder.held()) << "others may read the folder that holds the install";
  EXPECT_FALSE(lock_file.held());
  std::string package = make_package(release_entries("0.4.1"));
  write_file(root / "prompt" / "closed", "");
  auto installed = install_with(package, signature_of(package, "0.4.1"), "grant");
  ASSERT_TRUE(installed && installed->keeper) << (installed ? "" : installed.error());
  tell_keeper_up(installed->keeper->get());
  EXPECT_TRUE(wait_until([&] { return beside_install() == std::vector<std::string>{"Pelkin"} && lock_free(); }));
}

// pkexec is run by the path it is given, never looked up on PATH, where a
// folder of the user's may come first.
TEST_F(PrivilegedInstall, PkexecIsRunByItsFixedPath) {
  write_file(root / "on-path" / "pkexec", "#!/bin/sh\ntouch \"$PROMPT/ran-from-path\"\nexec \"$@\"\n");
  fs::permissions(root / "on-path" / "pkexec", fs::perms(0755));
  std::string saved = std::getenv("PATH");
  ::setenv("PATH", ((root / "on-path").string() + ":" + saved).c_str(), 1);
  std::string package = make_package(release_entries("0.4.1"));
  std::string signature = signature_of(package, "0.4.1");
  auto refused = install_with(package, signature, "refuse");
  auto missing = install_with(package, signature, "absent");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(refused.error(),
            "administrator rights to replace " + install.string() + " were refused; nothing was installed");
  EXPECT_EQ(missing.error(), install.string() + " is not writable and " + (root / "bin" / "absent").string() +
                                 " is not there to ask for administrator rights; nothing was installed");
  EXPECT_FALSE(fs::exists(root / "prompt" / "ran-from-path"));
  EXPECT_EQ(UpdateSite{}.pkexec, "/usr/bin/pkexec") << "the running program's site asks the system's own";
}

}  // namespace
}  // namespace pelkin::update
