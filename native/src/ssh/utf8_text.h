#pragma once
// UTF-8 text as the SSH manager meets it: remote output of any bytes, and host
// addresses checked character by character.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pelkin::ssh {

// Invalid sequences become U+FFFD, one for each maximal invalid part.
std::string decode_utf8_lossy(std::string_view bytes);
// Without Unicode white space at either end; `text` is valid UTF-8.
std::string_view trim_white_space(std::string_view text);

bool is_white_space(char32_t c);
// The code point starting at byte `i` of valid UTF-8, and its length in bytes.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t i);

}  // namespace pelkin::ssh
