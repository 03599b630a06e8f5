#pragma once
// Records are written with their keys in field order (ordered_json keeps
// insertion order); free objects are written with keys in ascending byte order.
#include <nlohmann/json.hpp>

#include "base/result.h"

namespace pelkin {

using Json = nlohmann::ordered_json;

// The same value with the keys of every object, at every depth, in ascending byte order.
Json sort_keys(const Json& value);

// Compact text, as results and request bodies are sent.
inline std::string to_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Strict parse of one JSON document; the error is the reader's own description.
Result<Json> parse_json(std::string_view text);

}  // namespace pelkin

namespace pelkin {
// What a command hands back: a JSON value, or the error text the page shows.
using Outcome = Result<Json>;
}  // namespace pelkin
