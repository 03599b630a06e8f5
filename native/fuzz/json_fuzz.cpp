// Any text through the JSON reader and what runs after it on every reply,
// argument and file: key sorting, copies and the writer, which recurse once
// per level. The reader refuses exactly the JSON nested past its limit, and
// what it accepts reads back the same from its own text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

using namespace pelkin;

namespace {

// Levels of arrays and objects, counted without recursion.
std::size_t depth_of(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> open{{&value, 0}};
  while (!open.empty()) {
    auto [v, depth] = open.back();
    open.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : *v) open.push_back({&item, depth + 1});
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = parse_json(text);
  auto observed = parse_json(text, [](int, Json::parse_event_t, Json&) { return true; });
  if (bool(observed) != bool(value) || (observed && *observed != *value)) std::abort();
  if (!value) {
    // The reader's nesting lives on the heap, so the unbounded parse is safe to compare with.
    Json unbounded = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!unbounded.is_discarded() && depth_of(unbounded) <= kMaxJsonDepth) std::abort();
    return 0;
  }
  if (depth_of(*value) > kMaxJsonDepth) std::abort();
  const Json sorted = sort_keys(*value);
  const Json copy = *value;
  auto again = parse_json(to_text(copy));
  if (!again || *again != *value || to_text(sort_keys(*again)) != to_text(sorted)) std::abort();
  return 0;
}
