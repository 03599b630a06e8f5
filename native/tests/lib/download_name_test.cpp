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
       }) {
    EXPECT_EQ(safe_download_name(suggested), saved) << suggested;
  }
}

TEST(DownloadName, TakenNamesGetTheNextFreeNumber) {
  std::set<std::string> taken{"/d/report.txt", "/d/report (1).txt", "/d/archive.tar.gz", "/d/README"};
  auto claim = [&](const std::string& path) { return taken.insert(path).second; };
  EXPECT_EQ(claim_download_path("/d", "fresh.png", claim), "/d/fresh.png");
  EXPECT_EQ(claim_download_path("/d", "report.txt", claim), "/d/report (2).txt");
  EXPECT_EQ(claim_download_path("/d", "report.txt", claim), "/d/report (3).txt");  // the last claim holds its place
  EXPECT_EQ(claim_download_path("/d", "archive.tar.gz", claim), "/d/archive.tar (1).gz");
  EXPECT_EQ(claim_download_path("/d", "README", claim), "/d/README (1)");
}

TEST(DownloadName, GivesUpWhenEveryPlaceIsTaken) {
  int tries = 0;
  EXPECT_EQ(claim_download_path("/d", "x.png", [&](const std::string&) { return ++tries, false; }), std::nullopt);
  EXPECT_EQ(tries, 10000);
}

}  // namespace
}  // namespace pelkin
