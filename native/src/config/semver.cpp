/*
 * Parses strict semantic versions and orders them by precedence. Parsing peels the text from the
 * right: build metadata, then the pre-release, until only three dotted numbers may remain.
 * Ordering splits the stored pre-release again and relies on what parsing refused, since numbers
 * without leading zeros can be compared without converting them.
 */
#include "semver.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

#include "base/whole_number.h"

namespace pelkin {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  // The remainder after the last dot is added even when empty, so "rc." gives "rc" and "", which
  // valid_identifiers refuses.
  for (std::size_t dot; (dot = s.find('.')) != std::string_view::npos; s.remove_prefix(dot + 1))
    parts.push_back(s.substr(0, dot));
  parts.push_back(s);
  return parts;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; numeric ones without leading zeros when `numbers_strict`.
bool valid_identifiers(std::string_view s, bool numbers_strict) {
  for (auto id : split_dots(s)) {
    if (id.empty()) return false;
    for (char c : id)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (numbers_strict && is_digits(id) && id.size() > 1 && id[0] == '0') return false;
  }
  return true;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  auto bad = [&] { return fail("invalid semantic version: " + std::string(text)); };
  std::string_view rest = text;
  // The "+" must be cut before "-" is looked for, as build metadata may hold hyphens: "1.0.0+a-b"
  // has no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(rest.substr(plus + 1), false)) return bad();
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    if (!valid_identifiers(rest.substr(dash + 1), true)) return bad();
    v.pre = std::string(rest.substr(dash + 1));
    rest = rest.substr(0, dash);
  }
  auto core = split_dots(rest);
  if (core.size() != 3) return bad();
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto piece = core[i];
    auto number = whole_number<std::uint64_t>(piece);
    if (!number || (piece.size() > 1 && piece[0] == '0')) return bad();
    *parts[i] = *number;
  }
  return v;
}

std::strong_ordering SemVer::operator<=>(const SemVer& o) const {
  if (auto c = std::tie(major, minor, patch) <=> std::tie(o.major, o.minor, o.patch); c != 0) return c;
  // A release has an empty `pre` and true orders above false, so "1.0.0" comes after "1.0.0-rc".
  if (pre.empty() || o.pre.empty()) return pre.empty() <=> o.pre.empty();
  auto a = split_dots(pre), b = split_dots(o.pre);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool na = is_digits(a[i]), nb = is_digits(b[i]);
    if (na && nb) {
      // No leading zeros: the longer number is the larger, and equal lengths compare as text.
      if (auto c = std::tuple(a[i].size(), a[i]) <=> std::tuple(b[i].size(), b[i]); c != 0) return c;
    } else if (na != nb) {
      // A number ranks below a word: "1.0.0-1" comes before "1.0.0-alpha".
      return na ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a[i] <=> b[i]; c != 0) {
      return c;
    }
  }
  // With all shared identifiers equal, the shorter list comes first: "alpha" before "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace pelkin
