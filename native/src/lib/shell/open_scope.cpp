#include "open_scope.h"

#include <algorithm>
#include <cctype>

namespace pelkin {

bool may_open_with_system(std::string_view address) {
  // A scheme followed by at least one more character; control characters and
  // blanks have no place in an address handed to another program.
  if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (address.size() <= prefix.size()) continue;
    bool same = std::equal(prefix.begin(), prefix.end(), address.begin(),
                           [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    if (same) return true;
  }
  return false;
}

}  // namespace pelkin
