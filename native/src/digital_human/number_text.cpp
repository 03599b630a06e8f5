/*
 * Writes doubles in fixed notation through std::to_chars, in the shortest exact form or with no
 * decimals.
 */
#include "number_text.h"

#include <charconv>

namespace pelkin::digital_human {

namespace {

template <class... Format>
std::string chars(double value, Format... format) {
  char buf[400];  // the longest fixed form of a double
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, format...);
  // to_chars writes no terminator, so end bounds the text; failure gives an empty string.
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::string plain_decimal(double value) { return chars(value); }

std::string whole_number(double value) { return chars(value, 0); }

}  // namespace pelkin::digital_human
