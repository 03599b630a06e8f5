/*
 * Splits the shortcut at its plus signs, maps every part but the last to a GTK modifier and
 * appends the last as the key, so "Cmd+Shift+A" becomes "<Super><Shift>A".
 */
#include "accelerator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "base/ascii.h"

namespace pelkin {

Result<std::string> gtk_accelerator(const std::string& shortcut) {
  static const std::map<std::string, std::string> modifiers = {
      {"super", "<Super>"},  {"cmd", "<Super>"},       {"command", "<Super>"}, {"shift", "<Shift>"},
      {"ctrl", "<Control>"}, {"control", "<Control>"}, {"alt", "<Alt>"},
  };
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = shortcut.find('+', start);
    // On the last part `plus` is npos and the count is far too large; substr cuts it at the end of
    // the text.
    parts.push_back(shortcut.substr(start, plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  std::string key = parts.back();
  parts.pop_back();
  std::string result;
  for (const auto& part : parts) {
    auto it = modifiers.find(ascii_lower(part));
    if (it == modifiers.end()) return fail("unknown modifier \"" + part + "\" in shortcut " + shortcut);
    // The GTK spellings are compared, so "cmd+super+A" is a repeat although its words differ.
    if (result.find(it->second) != std::string::npos) return fail("repeated modifier in shortcut " + shortcut);
    result += it->second;
  }
  // all_of is true for an empty text, so "Ctrl+" needs the separate test for an empty key.
  bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
  if (!plain) return fail("no key in shortcut " + shortcut);
  if (parts.empty()) return fail("shortcut " + shortcut + " has no modifier");
  return result + key;
}

}  // namespace pelkin
