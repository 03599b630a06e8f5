/*
 * Checks a date-time and rewrites it in one pass from left to right. Cursor eats the text from the
 * front and each reader tells whether it matched, so the first mismatch in a chain of them ends
 * the parse. The time is printed in the offset it came with, not converted to UTC.
 */
#include "release_date.h"

#include <cstdio>

namespace pelkin::update {

namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // On failure nothing is consumed, but `out` may already be overwritten, so it counts only after
  // true.
  bool number(std::size_t digits, int& out) {
    if (text_.size() < digits) return false;
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      char c = text_[i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    text_.remove_prefix(digits);
    return true;
  }
  bool literal(char c) {
    return take_if([c](char x) { return x == c; });
  }
  bool either(char a, char b) {
    return take_if([a, b](char x) { return x == a || x == b; });
  }
  // Stays text, so a run of any length cannot overflow; empty when no digit follows.
  std::string digits() {
    std::size_t n = 0;
    while (n < text_.size() && text_[n] >= '0' && text_[n] <= '9') ++n;
    std::string out(text_.substr(0, n));
    text_.remove_prefix(n);
    return out;
  }
  char peek() const { return text_.empty() ? '\0' : text_[0]; }
  bool at_end() const { return text_.empty(); }

 private:
  // Consumes only on a match, which lets an optional part be tried and the same character be read
  // by the next reader.
  template <class F>
  bool take_if(F test) {
    if (text_.empty() || !test(text_[0])) return false;
    text_.remove_prefix(1);
    return true;
  }
  std::string_view text_;
};

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

Result<std::string> format_release_date(std::string_view rfc3339) {
  auto bad = [&] { return fail("the `pub_date` field is not an RFC 3339 date-time: " + std::string(rfc3339)); };
  Cursor in(rfc3339);
  int year, month, day, hour, minute, second;
  if (!in.number(4, year) || !in.literal('-') || !in.number(2, month) || !in.literal('-') || !in.number(2, day) ||
      !in.either('T', 't') || !in.number(2, hour) || !in.literal(':') || !in.number(2, minute) || !in.literal(':') ||
      !in.number(2, second))
    return bad();
  // The month is checked before days_in_month uses it.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 || second > 59)
    return bad();

  std::string fraction = "0";
  if (in.literal('.')) {
    fraction = in.digits();
    if (fraction.empty()) return bad();
    // Further digits are cut, not rounded. Trailing zeros then go, down to one digit: ".500" gives
    // "5", ".000" gives "0".
    fraction.resize(std::min<std::size_t>(fraction.size(), 9));  // nanoseconds
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  }

  char sign = '+';
  int offset_hours = 0, offset_minutes = 0;
  if (!in.either('Z', 'z')) {
    // Read before either() consumes it, as that tells only that one of the two matched.
    sign = in.peek();
    if (!in.either('+', '-') || !in.number(2, offset_hours) || !in.literal(':') || !in.number(2, offset_minutes) ||
        offset_hours > 23 || offset_minutes > 59)
      return bad();
    // "-00:00" is printed as "+00:00".
    if (offset_hours == 0 && offset_minutes == 0) sign = '+';
  }
  if (!in.at_end()) return bad();

  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:00", year, month, day, hour, minute,
                second, fraction.c_str(), sign, offset_hours, offset_minutes);
  return std::string(text);
}

}  // namespace pelkin::update
