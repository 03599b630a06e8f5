/*
 * Turns JSON values into C++ types, or into error texts when the kind or range is wrong. A
 * RecordReader is built on an object, read with chained required() and optional() calls, and
 * closed with finish(). The first error sticks: later reads do nothing, and finish() returns it.
 */
#include "json_decode.h"

#include <limits>

namespace pelkin {

namespace {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

template <class T>
Result<T> decode_unsigned(const Json& value, std::string_view name) {
  // The library counts unsigned numbers as integers too, and a non-negative one may be stored as
  // signed, so both forms are taken. For u16, 65535 passes, 70000 and -1 are an invalid value, and
  // 1.5 is an invalid type.
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<T>::max())
      return fail("invalid value: integer `" + value.dump() + "`, expected " + std::string(name));
    return static_cast<T>(n);
  }
  if (value.is_number_integer())
    return fail("invalid value: integer `" + value.dump() + "`, expected " + std::string(name));
  return fail(invalid_type(value, name));
}

}  // namespace

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

template <> Result<std::string> decode_value(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return fail(invalid_type(value, "a string"));
}

template <> Result<bool> decode_value(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return fail(invalid_type(value, "a boolean"));
}

template <> Result<double> decode_value(const Json& value) {
  // Integers are taken too: 30 decodes as 30.0.
  if (value.is_number()) return value.get<double>();
  return fail(invalid_type(value, "f64"));
}

template <> Result<std::int64_t> decode_value(const Json& value) {
  if (value.is_number_integer()) {
    // get<std::int64_t>() converts without a range check: 9223372036854775808 would come out
    // negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      return fail("invalid value: integer `" + value.dump() + "`, expected i64");
    return value.get<std::int64_t>();
  }
  return fail(invalid_type(value, "i64"));
}

template <> Result<std::uint64_t> decode_value(const Json& value) { return decode_unsigned<std::uint64_t>(value, "u64"); }
template <> Result<std::uint32_t> decode_value(const Json& value) { return decode_unsigned<std::uint32_t>(value, "u32"); }
template <> Result<std::uint16_t> decode_value(const Json& value) { return decode_unsigned<std::uint16_t>(value, "u16"); }

template <> Result<Json> decode_value(const Json& value) {
  // Makes required() refuse a null even when the caller asks for raw JSON.
  if (value.is_null()) return fail("invalid type: null, expected any value");
  return value;
}

RecordReader::RecordReader(const Json& value, std::string_view what) : value_(value) {
  // `value_` is a reference, so the JSON must outlive the reader. An error set here keeps
  // required() and optional() from looking up keys in a non-object.
  if (!value_.is_object()) error_ = invalid_type(value_, "struct " + std::string(what));
}

const Json* RecordReader::find(std::string_view key) const {
  auto it = value_.find(std::string(key));
  return it == value_.end() ? nullptr : &*it;
}

Status RecordReader::finish() const {
  // Fields read before the error keep their new values, so on failure the caller's record may be
  // half filled.
  if (error_) return fail(*error_);
  return done();
}

}  // namespace pelkin
