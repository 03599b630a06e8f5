// Unpacking and swapping in a package: what may not land outside the new
// folder, the modes it lands with, and what earlier updates left behind.
#include "update/install.h"

#include <gtest/gtest.h>

#include "signing.h"
#include "update/package.h"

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
  void TearDown() override { fs::remove_all(root); }

  // The package staged as a download would be, then installed.
  Result<Swapped> install_bytes(const std::string& package) {
    auto staging = stage_for(install);
    if (!staging) return std::move(staging).take_error();
    write_file(staging->package(), package);
    return install_package(*staging, "", install);
  }
  std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
  remove_leftovers(install, root / "apps" / ".Pelkin.old-kept");
  EXPECT_EQ(names_in(root / "apps"), (std::vector<std::string>{".Other.old-4", ".Pelkin.notes", ".Pelkin.old-kept",
                                                               ".Pelkin.updated", "Other", "Pelkin"}));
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

}  // namespace
}  // namespace pelkin::update
