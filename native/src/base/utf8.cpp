/*
 * Steps back over bytes of the form 10xxxxxx: in "a€" offset 3 becomes 1. Offset 0 and offsets at
 * or past the end return unchanged.
 */
#include "utf8.h"

namespace pelkin {

std::size_t utf8_character_start(std::string_view text, std::size_t at) {
  constexpr std::size_t kMostContinuations = 3;
  const auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  for (std::size_t stepped = 0; at > 0 && at < text.size() && stepped < kMostContinuations && continues(at); ++stepped)
    --at;
  return at;
}

}  // namespace pelkin
