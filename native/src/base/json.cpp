#include "base/json.h"

#include <algorithm>
#include <vector>

namespace pelkin {

// The reader itself keeps its nesting on the heap; only what runs after it
// recurses, so the text is measured before it is read.
Status check_json_depth(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return fail("JSON 嵌套超过 " + std::to_string(max_depth) + " 层");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return done();
}

namespace {

template <class Read>
Result<Json> read(std::string_view text, std::size_t max_depth, Read read_text) {
  TRY(check_json_depth(text, max_depth));
  try {
    return read_text();
  } catch (const Json::exception& e) {
    // A syntax error, or a number beyond a double ("2E666"), which the reader
    // reports as out of range. nlohmann prefixes "[json.exception.parse_error.101]
    // parse error at ..."; keep the reader's part.
    std::string what = e.what();
    auto pos = what.find("] ");
    return fail(pos == std::string::npos ? what : what.substr(pos + 2));
  }
}

}  // namespace

Json sort_keys(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(sort_keys(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<std::string> keys;
  for (const auto& [key, _] : value.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());  // std::string compares bytes
  Json out = Json::object();
  for (const auto& key : keys) out[key] = sort_keys(value.at(key));
  return out;
}

Result<Json> parse_json(std::string_view text, std::size_t max_depth) {
  return read(text, max_depth, [&] { return Json::parse(text); });
}

Result<Json> parse_json(std::string_view text, const Json::parser_callback_t& observe) {
  return read(text, kMaxJsonDepth, [&] { return Json::parse(text, observe); });
}

}  // namespace pelkin
