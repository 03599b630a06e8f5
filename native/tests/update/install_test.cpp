// Unpacking and swapping in a package: what may not land outside the new
// folder, and the swap made with administrator rights.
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

  static std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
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
    std::string package = make_package(entries);
    auto installed = install_package(bytes(package), install);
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
  auto installed = install_package(bytes(make_package(entries)), install);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "the update package holds a link that leads out of its folder: up");
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

TEST_F(Install, KeepsLinksInside) {
  auto entries = release_entries("0.4.1");
  entries.push_back({Entry::symlink, "./data/program", "../pelkin"});
  entries.push_back({Entry::hardlink, "./data/same-notes.txt", "./data/notes.txt"});
  entries.push_back({Entry::file, "./setuid", "x", 04777});
  auto installed = install_package(bytes(make_package(entries)), install);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(install / "data/program"), "#!/bin/sh\necho 0.4.1\n");
  EXPECT_EQ(read_file(install / "data/same-notes.txt"), "release 0.4.1\n");
  EXPECT_EQ(fs::status(install / "setuid").permissions(), fs::perms(0755))
      << "no set-id bits, nothing writable by others";
  EXPECT_EQ(read_file(*installed->replaced / "pelkin"), "old");
}

TEST_F(Install, OnlyAnInstallFolderIsReplaced) {
  fs::remove(install / kInstallMarker);
  auto installed = install_package(bytes(make_package(release_entries("0.4.1"))), install);
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("is not a Pelkin install folder"), std::string::npos) << installed.error();
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"});
}

TEST_F(Install, RemovesOnlyAReplacedFolderBesideTheInstall) {
  write_file(root / "apps" / ".Pelkin.old-1234" / "pelkin", "old");
  write_file(root / "apps" / "Other" / "x", "x");
  remove_replaced_install(root / "apps" / "Other", install);
  remove_replaced_install(root / "outside", install);
  remove_replaced_install(root / "apps" / ".Pelkin.old-1234", install);
  EXPECT_EQ(names_in(root / "apps"), (std::vector<std::string>{"Other", "Pelkin"}));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
}

TEST_F(Install, SwapWithAdministratorRights) {
  // Stand-ins for pkexec: one that grants (runs the command as it is), one that refuses.
  write_file(root / "bin" / "grant", "#!/bin/sh\nexec \"$@\"\n");
  write_file(root / "bin" / "refuse", "#!/bin/sh\nexit 126\n");
  fs::permissions(root / "bin" / "grant", fs::perms(0755));
  fs::permissions(root / "bin" / "refuse", fs::perms(0755));
  fs::path staging = root / "staged";
  ASSERT_TRUE(unpack_package(bytes(make_package(release_entries("0.4.1"))), staging));

  auto refused = swap_with_rights(staging, install, root / "bin" / "refuse");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "administrator rights to replace " + install.string() + " were refused; nothing was installed");
  EXPECT_EQ(read_file(install / "pelkin"), "old");

  auto granted = swap_with_rights(staging, install, root / "bin" / "grant");
  ASSERT_TRUE(granted) << granted.error();
  EXPECT_EQ(read_file(install / "pelkin"), "#!/bin/sh\necho 0.4.1\n");
  EXPECT_EQ(fs::status(install / "pelkin").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(names_in(root / "apps"), std::vector<std::string>{"Pelkin"})
      << "the old folder is removed by the privileged step";
}

}  // namespace
}  // namespace pelkin::update
