/*
 * Turns arbitrary bytes into valid UTF-8 and trims Unicode white space from text that is already
 * valid. Only `decode_utf8_lossy` checks its input; the other functions rely on valid UTF-8, so
 * bytes of unknown origin go through it first.
 */
#include "utf8_text.h"

#include <algorithm>

#include "base/utf8.h"

namespace pelkin::ssh {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::pair<char32_t, std::size_t> code_point_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // The mask strips the length bits of the lead byte. For E2 80 83, len is 3 and the mask 0x0F
  // leaves 2; the next two bytes make it 0x80, then 0x2003.
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, len};
}

std::string decode_utf8_lossy(std::string_view s) {
  static constexpr const char replacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t len = 0;
    // The narrowed ranges below refuse overlong forms (after E0, F0), surrogates (after ED) and
    // values above U+10FFFF (after F4).
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
      len = 2;
    else if (b == 0xE0)
      len = 3, lo = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
      len = 3;
    else if (b == 0xED)
      len = 3, hi = 0x9F;
    else if (b == 0xF0)
      len = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3)
      len = 4;
    else if (b == 0xF4)
      len = 4, hi = 0x8F;
    // `j` stops at the first byte that does not fit, which is then decoded afresh: E2 82 41 gives
    // one replacement, then "A".
    std::size_t j = i + 1;
    for (std::size_t k = 1; k < len && j < s.size(); ++k, ++j) {
      auto c = static_cast<unsigned char>(s[j]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
    }
    if (len != 0 && j - i == len)
      out.append(s.substr(i, len));
    else
      out += replacement;
    i = j;
  }
  return out;
}

std::string_view trim_white_space(std::string_view s) {
  while (!s.empty()) {
    auto [c, len] = code_point_at(s, 0);
    if (!is_white_space(c)) break;
    s.remove_prefix(std::min(len, s.size()));
  }
  while (!s.empty()) {
    const std::size_t start = utf8_character_start(s, s.size() - 1);
    if (!is_white_space(code_point_at(s, start).first)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

}  // namespace pelkin::ssh
