#pragma once
// Case folding of protocol words, host names and file extensions: ASCII
// letters only, whatever the locale, so "I" never becomes a dotless "ı".
#include <string>
#include <string_view>

namespace pelkin {

// `text` with A-Z made a-z; every other byte as it is.
std::string ascii_lower(std::string_view text);

}  // namespace pelkin
