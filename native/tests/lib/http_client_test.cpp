/*
 * Tables of inputs and expected results pin two text helpers: one escapes a string for use in an
 * address, the other gives the words for an HTTP status code.
 */
#include "lib/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace pelkin {
namespace {

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  // Escaping works on bytes, so the one three-byte UTF-8 character gives three escapes.
  const std::pair<std::string, std::string> cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"k=v&x#y", "k%3Dv%26x%23y"},
      {"100%", "100%25"},
      {"+", "%2B"},
      {"数", "%E6%95%B0"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_encode(in), out) << in;
}

TEST(ReasonPhrase, StandardPhrasesAndUnknownCodes) {
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(500), "Internal Server Error");
  EXPECT_EQ(reason_phrase(503), "Service Unavailable");
  EXPECT_EQ(reason_phrase(299), "<unknown status code>");
  EXPECT_EQ(reason_phrase(599), "<unknown status code>");
}

}  // namespace
}  // namespace pelkin
