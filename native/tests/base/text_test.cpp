// Reading numbers and cutting UTF-8, as every subsystem does it.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/utf8.h"
#include "base/whole_number.h"

namespace pelkin {
namespace {

TEST(WholeNumber, DigitsOnlyAllOfTheTextWithinRange) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> refused_plus, allowed_plus;
  } cases[] = {
      {"8", 8, 8},    {"007", 7, 7},          {"4294967295", 4294967295u, 4294967295u},
      {"+8", {}, 8},  {"4294967296", {}, {}}, {"-1", {}, {}},
      {"+", {}, {}},  {"++8", {}, {}},        {"", {}, {}},
      {" 8", {}, {}}, {"8 ", {}, {}},         {"0x10", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole_number<std::uint32_t>(c.text), c.refused_plus) << c.text;
    EXPECT_EQ(whole_number<std::uint32_t>(c.text, LeadingPlus::allowed), c.allowed_plus) << c.text;
  }
  EXPECT_EQ(whole_number<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(whole_number<std::uint8_t>("256"), std::nullopt);
}

TEST(Utf8CharacterStart, StepsBackToTheStartOfTheCharacter) {
  const std::string text = "a\u00e9\u4e2d\U0001F600";  // bytes: a | C3 A9 | E4 B8 AD | F0 9F 98 80
  struct Case {
    std::size_t at, start;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}};
  for (const auto& c : cases) EXPECT_EQ(utf8_character_start(text, c.at), c.start) << c.at;
  // Bytes that are no UTF-8: never more than three steps back, never before the start.
  const std::string continuations(8, '\x80');
  EXPECT_EQ(utf8_character_start(continuations, 6), 3u);
  EXPECT_EQ(utf8_character_start(continuations, 2), 0u);
}

}  // namespace
}  // namespace pelkin
