/*
 * Tests how a release's publication date is rewritten for display and how a build's target data
 * fills the update endpoint. Both are checked by direct calls with tables or literal strings, so
 * no server or file takes part.
 */
#include "update/release.h"

#include <gtest/gtest.h>

#include "update/release_date.h"

namespace pelkin::update {
namespace {

TEST(ReleaseDate, BannerForm) {
  struct Case {
    const char* rfc3339;
    const char* shown;
  };
  // The hour loses its leading zero, while the offset gains seconds. Trailing zeros of the
  // fraction go, but one digit stays: .120000 gives .12 and .000 gives .0. Digits past the ninth
  // are cut.
  const Case cases[] = {
      {"2026-05-01T08:30:00Z", "2026-05-01 8:30:00.0 +00:00:00"},
      {"2026-05-01T00:00:09z", "2026-05-01 0:00:09.0 +00:00:00"},
      {"2026-12-31t23:59:59.5+08:00", "2026-12-31 23:59:59.5 +08:00:00"},
      {"2026-05-01T08:30:00.120000-05:30", "2026-05-01 8:30:00.12 -05:30:00"},
      {"2026-05-01T08:30:00.000+00:00", "2026-05-01 8:30:00.0 +00:00:00"},
      {"2026-05-01T08:30:00.123456789123Z", "2026-05-01 8:30:00.123456789 +00:00:00"},
      {"2026-05-01T08:30:00-00:00", "2026-05-01 8:30:00.0 +00:00:00"},
      {"2024-02-29T10:00:00Z", "2024-02-29 10:00:00.0 +00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(*format_release_date(c.rfc3339), c.shown) << c.rfc3339;

  // Nearly every string breaks a single rule: 2025 has no 29 February, and hour 24 and second 60
  // are out of range.
  for (const char* bad :
       {"", "2026-05-01", "2026-05-01 08:30:00Z", "2026-05-01T8:30:00Z", "2026-05-01T08:30:00", "2026-13-01T08:30:00Z",
        "2025-02-29T08:30:00Z", "2026-05-01T24:00:00Z", "2026-05-01T08:30:60Z", "2026-05-01T08:30:00.Z",
        "2026-05-01T08:30:00+0800", "2026-05-01T08:30:00+24:00", "2026-05-01T08:30:00Zjunk"})
    EXPECT_FALSE(format_release_date(bad)) << bad;
}

TEST(Endpoint, PlaceholdersPlainAndPercentEncoded) {
  UpdateTarget t{"0.4.0", "linux", "x86_64", "tar.gz"};
  EXPECT_EQ(fill_endpoint("http://h:3005/api/update/check/{{target}}/{{arch}}/{{current_version}}", t),
            "http://h:3005/api/update/check/linux/x86_64/0.4.0");
  EXPECT_EQ(
      fill_endpoint("http://h/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D?k={{bundle_type}}&a=%7B%7Barch%7D%7D", t),
      "http://h/linux/0.4.0?k=tar.gz&a=x86_64");
  // An unknown placeholder stays as written.
  EXPECT_EQ(fill_endpoint("http://h/{{unknown}}/{{target}}{{target}}", t), "http://h/{{unknown}}/linuxlinux");
  // The key that names the bundle type comes first.
  EXPECT_EQ(platform_keys(t), (std::vector<std::string>{"linux-x86_64-tar.gz", "linux-x86_64"}));
  EXPECT_EQ(this_build("0.4.0").target, "linux");
  EXPECT_EQ(this_build("0.4.0").bundle_type, "tar.gz");
}

}  // namespace
}  // namespace pelkin::update
