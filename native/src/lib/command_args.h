#pragma once
// Decoding a command's argument object. The texts are the shell's own and the
// page can receive them: a missing key, or a value of the wrong JSON type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "json_decode.h"

namespace pelkin {

class CommandArgs {
 public:
  CommandArgs(std::string command, Json args) : command_(std::move(command)), args_(std::move(args)) {}

  Result<std::string> text(std::string_view key) const { return typed<std::string>(key); }
  Result<double> number(std::string_view key) const { return typed<double>(key); }
  // A whole number within 32 bits unsigned (ids, flags): a fraction, a negative
  // or a larger number is refused rather than cast.
  Result<std::uint32_t> uint32(std::string_view key) const { return typed<std::uint32_t>(key); }
  // A string or null; null and a missing key are both absent.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // Any JSON value, null included, passed on unchanged.
  Result<Json> value(std::string_view key) const;

  // A record: T::from_json(const Json&) returns Result<T>, with the reader's error text.
  template <class T>
  Result<T> record(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return missing(key);
    auto r = T::from_json(*v);
    if (!r) return invalid(key, r.error());
    return std::move(*r);
  }

  const Json& raw() const { return args_; }

 private:
  template <class T>
  Result<T> typed(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return missing(key);
    auto r = decode_value<T>(*v);
    if (!r) return invalid(key, r.error());
    return std::move(*r);
  }
  const Json* find(std::string_view key) const;
  Error missing(std::string_view key) const;
  Error invalid(std::string_view key, const std::string& cause) const;

  std::string command_;
  Json args_;
};

}  // namespace pelkin
