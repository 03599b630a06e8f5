#pragma once
// Semantic versions: the running version and the versions of offered releases.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelkin {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;  // pre-release, without the "-"
  bool operator==(const SemVer&) const = default;
  // Precedence: a pre-release comes before its release; identifiers compare numerically when both are numbers.
  std::strong_ordering operator<=>(const SemVer& other) const;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]"; build metadata is dropped.
Result<SemVer> parse_semver(std::string_view text);

}  // namespace pelkin
