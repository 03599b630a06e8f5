/*
 * Checks that parse_json refuses nesting deeper than 512 levels, both plainly and with a callback,
 * and that a value at the limit still survives sorting, copying and writing. The two helpers build
 * texts of an exact depth, so each limit is tested on both sides.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

std::string arrays(std::size_t depth, const std::string& inside = "") {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

// For depth 2 this gives {"k":{"k":0}}.
std::string objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"k":)";
  return text + "0" + std::string(depth, '}');
}

const std::string kTooDeep = "JSON 嵌套超过 512 层";

TEST(ParseJson, RefusesNestingPastTheLimit) {
  // Depth is counted along one path: 256 arrays, then 257 objects make 513, while two siblings of
  // 511 inside one array reach only 512. The 600 backslashes form 300 escaped ones, so the quote
  // after them closes the text.
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: accepted
  } cases[] = {
      {"arrays at the limit", arrays(512), ""},
      {"arrays one past it", arrays(513), kTooDeep},
      {"objects at the limit", objects(512), ""},
      {"objects one past it", objects(513), kTooDeep},
      {"mixed, one past it", std::string(256, '[') + objects(257) + std::string(256, ']'), kTooDeep},
      {"siblings do not add up", "[" + arrays(511) + "," + arrays(511) + "]", ""},
      {"brackets in a text do not count", arrays(512, R"("[[{{\"[[")"), ""},
      {"escaped quote keeps the text open", R"([")" + std::string(600, '\\') + R"("])", ""},
      {"far past it, unclosed", std::string(100'000, '['), kTooDeep},
      {"scalar", "1", ""},
  };
  for (const auto& c : cases) {
    auto r = parse_json(c.text);
    EXPECT_EQ(r ? std::string() : r.error(), c.error) << c.what;
  }
  EXPECT_TRUE(parse_json(arrays(513), kMaxJsonDepth + 1)) << "a caller's own limit";
  EXPECT_TRUE(parse_json("[1,]").error().starts_with("parse error at line 1, column 4: syntax error"))
      << "the reader's own text for what is not JSON";
}

// What runs after the reader recurses once per level; at the limit it all works.
TEST(ParseJson, ValueAtTheLimitSortsCopiesAndWrites) {
  // One array around 511 objects, so exactly 512 levels.
  const std::string text = "[" + objects(511) + "]";
  auto value = parse_json(text);
  ASSERT_TRUE(value) << value.error();
  Json copy = sort_keys(*value);
  EXPECT_EQ(copy, *value);
  EXPECT_EQ(to_text(copy), text);
}

TEST(ParseJson, ObservedParseIsBoundedAlike) {
  int keys = 0;
  auto count_keys = [&](int, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::key) ++keys;
    // Returning true keeps the value; false would drop it from the result.
    return true;
  };
  ASSERT_TRUE(parse_json(objects(512), count_keys));
  // One key for each nested object.
  EXPECT_EQ(keys, 512);
  EXPECT_EQ(parse_json(objects(513), count_keys).error(), kTooDeep);
  EXPECT_FALSE(parse_json("{", count_keys));
}

}  // namespace
}  // namespace pelkin
