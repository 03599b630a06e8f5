#pragma once
// A release's RFC 3339 publication date, in the form the update banner is
// given: "2026-05-01 8:30:00.0 +00:00:00" (hour unpadded, fraction trimmed,
// the offset with seconds).
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelkin::update {

Result<std::string> format_release_date(std::string_view rfc3339);

}  // namespace pelkin::update
