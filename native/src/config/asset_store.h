#pragma once
// The page's files, compiled into the program Brotli-compressed and keyed by
// URL path. Files of at most `kKeptAssetBytes` are decompressed once and kept:
// the start page, its script bundle and style sheets are asked for by both
// windows and on every reload. Larger ones (the editor's chunk and workers,
// asked for once per view) are decompressed for each request.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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

inline constexpr std::size_t kKeptAssetBytes = 1024 * 1024;

using AssetBytes = std::shared_ptr<const std::string>;

class AssetStore {
 public:
  // `entries` sorted by key.
  AssetStore(std::span<const AssetEntry> entries, std::vector<std::string> script_hashes)
      : entries_(entries), script_hashes_(std::move(script_hashes)) {}

  // The entry's bytes, decompressed; nothing when absent or when its stream is broken.
  std::optional<std::string> get(std::string_view key) const;
  // The same, shared: a small file's bytes are decompressed once. Any thread.
  AssetBytes shared(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }
  // "'sha256-<base64>'" of each script file, in the form of a policy hash source.
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

 private:
  std::span<const AssetEntry> entries_;
  std::vector<std::string> script_hashes_;
  mutable std::mutex kept_lock_;  // guards kept_
  mutable std::map<std::string_view, AssetBytes> kept_;  // keys point into entries_
};

struct ServedAsset {
  std::string key;
  AssetBytes bytes;  // empty text when nothing answers, not even the start page
  std::string content_type;
};

// Answers a request path: the name, then name.html, name/index.html, and the start page.
ServedAsset serve_asset(const AssetStore& store, std::string_view url_path);

std::string_view content_type_for(std::string_view key);
// Percent-decoding to the bytes as they were encoded.
std::string percent_decode_bytes(std::string_view text);
// Percent-decoding; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

// The store generated from the built page.
const AssetStore& embedded_assets();

}  // namespace pelkin
