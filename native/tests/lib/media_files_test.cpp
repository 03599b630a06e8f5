#include "lib/media_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pelkin {
namespace {

namespace fs = std::filesystem;

TEST(MediaFiles, ServesOnlyAdmittedResultsByTheirCanonicalPath) {
  fs::path dir = fs::temp_directory_path() / ("media-test-" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  std::ofstream(dir / "out/video.mp4") << "v";
  std::ofstream(dir / "secret.txt") << "s";
  fs::create_symlink(dir / "secret.txt", dir / "out/link.mp4");
  MediaFiles media;
  media.allow((dir / "out/../out/video.mp4").string());
  media.allow((dir / "out/missing.mp4").string());

  EXPECT_EQ(*media.resolve((dir / "out/video.mp4").string()), (dir / "out/video.mp4").string());
  EXPECT_EQ(*media.resolve((dir / "out/./video.mp4").string()), (dir / "out/video.mp4").string());
  for (fs::path refused : {dir / "secret.txt", dir / "out/link.mp4", dir / "out/../secret.txt", dir / "out",
                           dir / "out/missing.mp4", fs::path("relative.mp4")})
    EXPECT_FALSE(media.resolve(refused.string())) << refused;

  // A link made later to an admitted file still names only that file.
  fs::create_symlink(dir / "out/video.mp4", dir / "alias.mp4");
  EXPECT_EQ(*media.resolve((dir / "alias.mp4").string()), (dir / "out/video.mp4").string());
  fs::remove_all(dir);
}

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
    std::string got = !r ? "416" : !*r ? "whole" : std::to_string((*r)->first) + "-" + std::to_string((*r)->last);
    EXPECT_EQ(got, c.expected) << c.header;
  }
}

TEST(QueryValue, FindsAndDecodes) {
  EXPECT_EQ(query_value("path=%2Ftmp%2Fa%20b.mp4", "path"), "/tmp/a b.mp4");
  EXPECT_EQ(query_value("x=1&path=/v.mp4&path=/w.mp4", "path"), "/v.mp4");
  EXPECT_EQ(query_value("paths=1", "path"), std::nullopt);
  EXPECT_EQ(query_value("path", "path"), "");
}

}  // namespace
}  // namespace pelkin
