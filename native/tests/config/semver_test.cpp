/*
 * Checks that version strings are parsed strictly and ordered by semantic versioning precedence,
 * with build metadata dropped on parsing and so without effect on equality.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

TEST(SemVer, ReadsOnlyStrictVersions) {
  EXPECT_EQ(*parse_semver("0.4.0"), (SemVer{0, 4, 0, ""}));
  EXPECT_EQ(*parse_semver("1.2.3-beta.1+build.5"), (SemVer{1, 2, 3, "beta.1"}));
  EXPECT_EQ(*parse_semver("1.0.0-rc-1"), (SemVer{1, 0, 0, "rc-1"}));
  // Among them are leading zeros, empty identifiers and a major number of twenty nines, which is
  // beyond 64 bits.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-a..b",
                          "1.2.3-01", "1.2.3-a_b", "v1.2.3", " 1.2.3", "1.2.3 ", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(SemVer, Precedence) {
  // Each entry must be below the next: numeric identifiers compare by value, so beta.2 precedes
  // beta.11, and they rank below words, however many digits they have.
  const char* ascending[] = {"0.4.0",         "0.4.1",
                             "0.10.0",        "1.0.0-alpha",
                             "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",    "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1",
                             "1.0.0-rc.1.1",  "1.0.0",
                             "1.0.1-0",       "1.0.1-99999999999999999999999",
                             "1.0.1-a",       "1.0.1"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
    EXPECT_LT(*parse_semver(ascending[i]), *parse_semver(ascending[i + 1])) << ascending[i];
  EXPECT_EQ(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")) << "build metadata takes no part";
}

}  // namespace
}  // namespace pelkin
