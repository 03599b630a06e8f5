#pragma once
// Reading typed values and records out of JSON, with the reader's error texts.
// Records follow one rule: unknown keys are ignored; a required key must be
// present, not null and of its type; an optional key may be missing or null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace pelkin {

template <class T>
Result<T> decode_value(const Json& value);

template <> Result<std::string> decode_value(const Json& value);
template <> Result<bool> decode_value(const Json& value);
template <> Result<double> decode_value(const Json& value);
template <> Result<std::int64_t> decode_value(const Json& value);
template <> Result<std::uint64_t> decode_value(const Json& value);
template <> Result<std::uint32_t> decode_value(const Json& value);
template <> Result<std::uint16_t> decode_value(const Json& value);
template <> Result<Json> decode_value(const Json& value);  // any value but null

// "invalid type: string \"30\", expected f64"
std::string invalid_type(const Json& value, std::string_view expected);

class RecordReader {
 public:
  // `what` names the record in the error for a value that is not an object.
  RecordReader(const Json& value, std::string_view what);

  template <class T>
  RecordReader& required(std::string_view key, T& out) {
    if (!error_) {
      const Json* v = find(key);
      if (!v) {
        error_ = "missing field `" + std::string(key) + "`";
      } else if (auto r = decode_value<T>(*v)) {
        out = std::move(*r);
      } else {
        error_ = r.error();
      }
    }
    return *this;
  }

  template <class T>
  RecordReader& optional(std::string_view key, std::optional<T>& out) {
    if (!error_) {
      const Json* v = find(key);
      if (!v || v->is_null()) {
        out.reset();
      } else if (auto r = decode_value<T>(*v)) {
        out = std::move(*r);
      } else {
        error_ = r.error();
      }
    }
    return *this;
  }

  // The first error met, if any.
  Status finish() const;

 private:
  const Json* find(std::string_view key) const;
  const Json& value_;
  std::optional<std::string> error_;
};

}  // namespace pelkin
