#pragma once
// Cutting UTF-8 text where a character starts.
#include <cstddef>
#include <string_view>

namespace pelkin {

// The start of the character that byte `at` of `text` belongs to: `at` moved
// back over continuation bytes, at most three (no character is longer than
// four), so that bytes that are no UTF-8 cost no more. `at` may be the end.
std::size_t utf8_character_start(std::string_view text, std::size_t at);

}  // namespace pelkin
