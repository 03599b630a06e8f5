#include "media_files.h"

#include <charconv>
#include <filesystem>

#include "../config/asset_store.h"

namespace pelkin {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> canonical_file(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real.string();
}

bool parse_u64(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

void MediaFiles::allow(const std::string& path) {
  if (auto real = canonical_file(path)) {
    std::lock_guard lock(mutex_);
    allowed_.insert(*real);
  }
}

Result<std::string> MediaFiles::resolve(const std::string& path) const {
  auto real = canonical_file(path);
  std::lock_guard lock(mutex_);
  if (!real || !allowed_.contains(*real)) return fail("not a result file of this run");
  return *real;
}

Result<std::optional<ByteRange>> parse_byte_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix) || header.find(',') != std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view spec = header.substr(prefix.size());
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::optional<ByteRange>{};
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  std::uint64_t first = 0, last = 0;
  if (a.empty()) {  // the last N bytes
    if (!parse_u64(b, last) || last == 0) return fail("range not satisfiable");
    if (size == 0) return fail("range not satisfiable");
    return std::optional<ByteRange>{ByteRange{last >= size ? 0 : size - last, size - 1}};
  }
  if (!parse_u64(a, first)) return std::optional<ByteRange>{};
  if (b.empty()) {
    last = size ? size - 1 : 0;
  } else if (!parse_u64(b, last) || last < first) {
    return std::optional<ByteRange>{};
  }
  if (first >= size) return fail("range not satisfiable");
  return std::optional<ByteRange>{ByteRange{first, std::min(last, size - 1)}};
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      std::string value(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
      for (auto& c : value)
        if (c == '+') c = ' ';
      return percent_decode(value);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace pelkin
