#pragma once
// Reading and writing lists of records.
#include <vector>

#include "lib/json_decode.h"

namespace pelkin::digital_human {

// A JSON array whose every item is read with T::from_json.
template <class T>
Result<std::vector<T>> decode_array(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto record = TRY(T::from_json(item));
    out.push_back(std::move(record));
  }
  return out;
}

template <class T>
Json array_json(const std::vector<T>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(r.to_json());
  return out;
}

}  // namespace pelkin::digital_human
