/*
 * Answers page requests from the compiled-in files. `serve_asset` decodes the URL path, tries a
 * few keys in order and takes the first that `AssetStore::shared` can deliver; `shared` looks
 * among the kept files before it has `get` find the entry by binary search and decompress it. The
 * content type comes from the key that answered, not from the path that was asked for. Both
 * searches rely on the entries being sorted by key.
 */
#include "asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace pelkin {

namespace {

// Whether a well-formed UTF-8 character starts at `i`, which must be inside `s`. `len` means
// something only when the result is true.
bool valid_utf8_at(std::string_view s, std::size_t i, std::size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  std::uint32_t cp;
  if (b < 0x80) return len = 1, true;
  if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07;
  else return false;
  if (i + len > s.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest code point that needs each length. It refuses overlong forms: C0 AF decodes to
  // 0x2F, below the 0x80 a two-byte form must reach. The surrogate test refuses ED A0 80, which
  // decodes to 0xD800.
  static const std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= min_for_len[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

}  // namespace

std::string percent_decode_bytes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it stays as it is, so "%zz" and a final "%4" pass
    // through. Decoding happens once: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

std::string percent_decode(std::string_view text) {
  const std::string bytes = percent_decode_bytes(text);
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = 1;
    if (valid_utf8_at(bytes, i, len)) {
      out.append(bytes, i, len);
      i += len;
    } else {
      // One replacement for each refused byte, then a fresh try at the next: "%C0%AF" gives two
      // U+FFFD.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::optional<std::string> AssetStore::get(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return std::nullopt;

  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(it->stored.size());
  const std::uint8_t* in = it->stored.data();
  std::size_t in_left = it->stored.size();
  std::uint8_t in_buf[4096], out_buf[4096];
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf;
  for (;;) {
    // Refill only once the decoder has used up the buffer; `next_in` still points at unread bytes
    // before that.
    if (avail_in == 0 && in_left > 0) {
      std::size_t n = std::min(in_left, sizeof in_buf);
      std::copy_n(in, n, in_buf);
      in += n, in_left -= n;
      avail_in = n, next_in = in_buf;
    }
    std::size_t avail_out = sizeof out_buf;
    std::uint8_t* next_out = out_buf;
    auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Append before looking at the result, since the call that reports success may also have
    // produced the last bytes.
    out.append(reinterpret_cast<const char*>(out_buf), sizeof out_buf - avail_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // The input ended before the stream did: a truncated entry counts as absent rather than giving
    // partial text.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && avail_in == 0 && in_left == 0) return std::nullopt;
  }
}

AssetBytes AssetStore::shared(std::string_view key) const {
  {
    std::lock_guard lock(kept_lock_);
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
  }
  // Decompression runs outside the lock, so a slow file holds up no other request. Two threads may
  // both do the work; the emplace below then gives both the same copy.
  auto bytes = get(key);
  if (!bytes) return nullptr;
  auto made = std::make_shared<const std::string>(std::move(*bytes));
  if (made->size() <= kKeptAssetBytes) {
    // The map holds views, so its key must be the entry's own: the caller's `key` may be a
    // temporary, as in `serve_asset`. The entry exists, because `get` has just found it.
    auto entry = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    std::lock_guard lock(kept_lock_);
    return kept_.emplace(entry->key, made).first->second;  // a racing request may have kept it first
  }
  return made;
}

ServedAsset serve_asset(const AssetStore& store, std::string_view url_path) {
  // "/about/" becomes "/about" and tries "/about", "/about.html", "/about/index.html" and
  // "/index.html". "/" becomes empty and asks for the start page directly. Any other path is
  // expected to begin with "/", as its first character is dropped.
  if (ends_with(url_path, "/")) url_path.remove_suffix(1);
  std::string path = percent_decode(url_path);
  std::string name = path.empty() ? "index.html" : path.substr(1);
  const std::string candidates[] = {name, name + ".html", name + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    std::string key = candidate.starts_with("/") ? candidate : "/" + candidate;
    if (auto bytes = store.shared(key)) return {key, std::move(bytes), std::string(content_type_for(key))};
  }
  return {"/index.html", std::make_shared<const std::string>(), "text/html"};
}

std::string_view content_type_for(std::string_view key) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html"},        {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".ico", "image/x-icon"},    {".map", "application/json"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},      {".mp4", "video/mp4"},
      {".webm", "video/webm"},       {".mov", "video/quicktime"}, {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},        {".m4v", "video/mp4"},       {".mkv", "video/x-matroska"},
      {".ogv", "video/ogg"},         {".avi", "video/x-msvideo"}, {".m4a", "audio/mp4"},
      {".aac", "audio/aac"},         {".ogg", "audio/ogg"},       {".oga", "audio/ogg"},
      {".opus", "audio/ogg"},        {".flac", "audio/flac"},
  };
  // Case matters here: "/a.JS" falls through to the octet-stream type.
  for (const auto& [ext, type] : types)
    if (ends_with(key, ext)) return type;
  return "application/octet-stream";
}

}  // namespace pelkin
