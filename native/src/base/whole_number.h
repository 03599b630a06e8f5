#pragma once
// Numbers that must be the whole of a text: a count in a record, a field of a
// command's output, a descriptor handed over by name.
#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace pelkin {

enum class LeadingPlus { refused, allowed };

// All of `text` as an unsigned decimal number within T's range: digits only
// (no white space, no minus), after one "+" where `plus` allows it. Allocates
// nothing, so a child forked from a threaded process may call it.
template <std::unsigned_integral T>
std::optional<T> whole_number(std::string_view text, LeadingPlus plus = LeadingPlus::refused) {
  if (plus == LeadingPlus::allowed && text.starts_with('+')) text.remove_prefix(1);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace pelkin
