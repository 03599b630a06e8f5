#pragma once
// The page's files, compiled into the program Brotli-compressed and keyed by
// URL path. Every request decompresses its file anew; nothing is cached.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

struct AssetEntry {
  std::string_view key;  // path with a leading "/"
  std::span<const std::uint8_t> stored;  // one complete Brotli stream
};

class AssetStore {
 public:
  // `entries` sorted by key.
  AssetStore(std::span<const AssetEntry> entries, std::vector<std::string> script_hashes)
      : entries_(entries), script_hashes_(std::move(script_hashes)) {}

  // The entry's bytes, decompressed; nothing when absent or when its stream is broken.
  std::optional<std::string> get(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }
  // "'sha256-<base64>'" of each script file, in the form of a policy hash source.
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

 private:
  std::span<const AssetEntry> entries_;
  std::vector<std::string> script_hashes_;
};

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string content_type;
};

// Answers a request path: the name, then name.html, name/index.html, and the start page.
ServedAsset serve_asset(const AssetStore& store, std::string_view url_path);

std::string_view content_type_for(std::string_view key);
// Percent-decoding; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

// The store generated from the built page.
const AssetStore& embedded_assets();

}  // namespace pelkin
