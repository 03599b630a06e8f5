#include "lib/shell/download_name.h"

#include <gtest/gtest.h>

#include <set>

namespace pelkin {
namespace {

TEST(DownloadName, FolderIsTheXdgOneElseDownloadsInHome) {
  EXPECT_EQ(download_folder("/home/u/Telechargements", "/home/u"), "/home/u/Telechargements");
  EXPECT_EQ(download_folder(nullptr, "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_folder("", "/home/u/"), "/home/u/Downloads");
}

TEST(DownloadName, SuggestedNamesLoseFolderPartsAndControlCharacters) {
  struct Case {
    const char* suggested;
    const char* saved;
  };
  for (auto [suggested, saved] : {
           Case{"pelkin-abc.png", "pelkin-abc.png"},
           Case{"../../.bashrc", "bashrc"},
           Case{"/etc/passwd", "passwd"},
           Case{"C:\\Users\\x\\evil.exe", "evil.exe"},
           Case{"a\nb\tc\x7f.txt", "abc.txt"},
           Case{"..", "download"},
           Case{"dir/", "download"},
           Case{"", "download"},
           Case{"  spaced name.png  ", "spaced name.png"},
           Case{"画布导出.png", "画布导出.png"},
           // Direction controls would show "photo\u202Egpj.exe" as "photoexe.jpg".
           Case{"photo\u202Egpj.exe", "photogpj.exe"},
           Case{"\u2067\u200F.bashrc\u2069", "bashrc"},
           Case{"a\u202A\u202B\u202C\u202D\u2066\u2068\u200E\u061Cb", "ab"},
           Case{"c1\xC2\x85\xC2\x9F.txt", "c1.txt"},
           Case{"\u00A0nbsp\u00E9.txt", "\u00A0nbsp\u00E9.txt"},
       }) {
    EXPECT_EQ(safe_download_name(suggested), saved) << suggested;
  }
}

// A name longer than a file name may be is cut at a character's start, keeping its extension.
TEST(DownloadName, LongNamesAreCutToWholeCharactersKeepingTheExtension) {
  std::string han;
  for (int i = 0; i < 100; ++i) han += "画";  // 300 bytes
  struct Case {
    std::string suggested, saved;
  };
  for (const auto& [suggested, saved] : {
           Case{std::string(296, 'a') + ".png", std::string(251, 'a') + ".png"},
           Case{std::string(255, 'a'), std::string(255, 'a')},  // the longest name
           Case{std::string(256, 'a'), std::string(255, 'a')},
           Case{han + ".png", han.substr(0, 249) + ".png"},                   // 83 whole characters, not 251 bytes
           Case{"x." + std::string(300, 'e'), "x." + std::string(253, 'e')},  // no room for such an extension
       }) {
    EXPECT_EQ(safe_download_name(suggested), saved) << suggested.size();
    EXPECT_LE(safe_download_name(suggested).size(), 255u);
  }
}

TEST(DownloadName, TakenNamesGetTheNextFreeNumber) {
  std::set<std::string> taken{"/d/report.txt", "/d/report (1).txt", "/d/archive.tar.gz", "/d/README"};
  auto claim = [&](const std::string& path) { return taken.insert(path).second ? Claim::claimed : Claim::exists; };
  EXPECT_EQ(claim_download_path("/d", "fresh.png", claim), "/d/fresh.png");
  EXPECT_EQ(claim_download_path("/d", "report.txt", claim), "/d/report (2).txt");
  EXPECT_EQ(claim_download_path("/d", "report.txt", claim), "/d/report (3).txt");  // the last claim holds its place
  EXPECT_EQ(claim_download_path("/d", "archive.tar.gz", claim), "/d/archive.tar (1).gz");
  EXPECT_EQ(claim_download_path("/d", "README", claim), "/d/README (1)");

  // A name of the longest length still numbers: the stem gives way to the number.
  const std::string longest = std::string(251, 'n') + ".txt";
  EXPECT_EQ(claim_download_path("/d", longest, claim), "/d/" + longest);
  EXPECT_EQ(claim_download_path("/d", longest, claim), "/d/" + std::string(247, 'n') + " (1).txt");
  EXPECT_EQ(claim_download_path("/d", longest, claim), "/d/" + std::string(247, 'n') + " (2).txt");
}

TEST(DownloadName, GivesUpWhenEveryPlaceIsTakenOrATryFails) {
  int tries = 0;
  EXPECT_EQ(claim_download_path("/d", "x.png", [&](const std::string&) { return ++tries, Claim::exists; }),
            std::nullopt);
  EXPECT_EQ(tries, 10000);
  // A folder that cannot be written fails every name alike: no second try.
  tries = 0;
  EXPECT_EQ(claim_download_path("/d", "x.png", [&](const std::string&) { return ++tries, Claim::failed; }),
            std::nullopt);
  EXPECT_EQ(tries, 1);
}

}  // namespace
}  // namespace pelkin
