#include "base/json.h"

#include <algorithm>
#include <vector>

namespace pelkin {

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

Result<Json> parse_json(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // A syntax error, or a number beyond a double ("2E666"), which the reader
    // reports as out of range. nlohmann prefixes "[json.exception.parse_error.101]
    // parse error at ..."; keep the reader's part.
    std::string what = e.what();
    auto pos = what.find("] ");
    return fail(pos == std::string::npos ? what : what.substr(pos + 2));
  }
}

}  // namespace pelkin
