#pragma once
// Records are written with their keys in field order (ordered_json keeps
// insertion order); free objects are written with keys in ascending byte order.
#include <cstddef>
#include <nlohmann/json.hpp>

#include "base/result.h"

namespace pelkin {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a reader accepts, as deep as the page
// bridge lets arguments go. Key sorting, copies and the writer recurse once per
// level, so a deeper value would end the program on a thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The same value with the keys of every object, at every depth, in ascending byte order.
Json sort_keys(const Json& value);

// Compact text, as results and request bodies are sent.
inline std::string to_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Refuses text whose arrays and objects nest deeper than `max_depth`, without reading it.
Status check_json_depth(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Strict parse of one JSON document nested at most `max_depth` levels; the
// error is the reader's own description.
Result<Json> parse_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// The same, with `observe` told of every parse event (nlohmann's parser
// callback: returning false drops the value).
Result<Json> parse_json(std::string_view text, const Json::parser_callback_t& observe);

}  // namespace pelkin

namespace pelkin {
// What a command hands back: a JSON value, or the error text the page shows.
using Outcome = Result<Json>;
}  // namespace pelkin
