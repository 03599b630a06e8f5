/*
 * Checks how compressed web files are found, decompressed and listed, first in small stores built
 * from brotli-compressed strings and then in the store embedded in the program. Some tests ask a
 * store directly by key, where a miss gives an empty result; others go through serve_asset, which
 * turns a request path into a key and a content type and falls back to the start page. The last
 * test rebuilds the script hashes from the decompressed bytes and compares them with the store's
 * list.
 */
#include "config/asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <vector>

namespace pelkin {
namespace {

// The encoder replaces size with the length it wrote, so the buffer, first sized for the worst
// case, is cut back to the real stream.
std::vector<std::uint8_t> compress(const std::string& data) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                        &size, out.data());
  out.resize(size);
  return out;
}

// A small store: the start page, a script, a nested page, the icon and a broken stream.
class AssetLookup : public ::testing::Test {
 protected:
  // Members are built in declaration order: the buffers first, then the entries naming them, then
  // the store.
  std::vector<std::uint8_t> index = compress("<html>start</html>"), script = compress("console.log(1)"),
                            guide = compress("<p>guide</p>"), icon = compress("<svg/>"), broken{1, 2, 3, 4};
  std::vector<AssetEntry> entries = {
      {"/assets/broken.js", broken}, {"/assets/w.js", script}, {"/docs/index.html", guide},
      {"/favicon.svg", icon},        {"/index.html", index},
  };
  AssetStore store{entries, {}};
};

// The path is percent-decoded and loses a trailing slash before the lookup; "/docs" then reaches
// its index page. "/index" ends at the start page, where the fallback would also lead.
TEST_F(AssetLookup, FindsByTheLookupOrder) {
  struct Case {
    const char* path;
    const char* key;
    const char* type;
  } cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/assets/w.js", "/assets/w.js", "text/javascript"},
      {"/assets/w.js/", "/assets/w.js", "text/javascript"},
      {"/favicon%2Esvg", "/favicon.svg", "image/svg+xml"},
      {"/favicon%2esvg", "/favicon.svg", "image/svg+xml"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/sw.js", "/index.html", "text/html"},
      {"/api/x", "/index.html", "text/html"},
      {"/assets/broken.js", "/index.html", "text/html"},  // a broken stream counts as absent
      {"/%FF%FE", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    ServedAsset a = serve_asset(store, c.path);
    EXPECT_EQ(a.key, c.key) << c.path;
    EXPECT_EQ(a.content_type, c.type) << c.path;
  }
  EXPECT_EQ(*serve_asset(store, "/sw.js").bytes, "<html>start</html>");
  EXPECT_FALSE(store.get("/assets/broken.js"));
  EXPECT_FALSE(store.shared("/assets/broken.js"));
}

TEST(AssetKeeping, KeepsSmallFilesDecompressedAndDecompressesLargeOnesPerRequest) {
  std::string large(kKeptAssetBytes + 1, 'x');
  std::vector<std::uint8_t> small_stored = compress("console.log(1)"), large_stored = compress(large);
  std::vector<AssetEntry> entries = {{"/large.js", large_stored}, {"/small.js", small_stored}};
  AssetStore store{entries, {}};
  AssetBytes first = store.shared("/small.js");
  EXPECT_EQ(*first, "console.log(1)");
  EXPECT_EQ(store.shared("/small.js"), first);  // the same bytes, not decompressed again
  AssetBytes big = store.shared("/large.js");
  EXPECT_EQ(*big, large);
  // Both results hold equal text, so the pointers are compared; big is still held, so a new buffer
  // cannot reuse its address.
  EXPECT_NE(store.shared("/large.js"), big);  // not kept
  EXPECT_FALSE(store.shared("/absent.js"));
}

// An escape cut short stays as written, while "%FF", a byte that valid UTF-8 cannot contain, turns
// into the three bytes of U+FFFD.
TEST(PercentDecode, InvalidUtf8BecomesReplacement) {
  EXPECT_EQ(percent_decode("/a%20b"), "/a b");
  EXPECT_EQ(percent_decode("/%E4%BD%A0"), "/你");
  EXPECT_EQ(percent_decode("/%FFx"), "/\xEF\xBF\xBDx");
  EXPECT_EQ(percent_decode("/%4"), "/%4");
}

std::string sha256_source(const std::string& data) {
  unsigned char digest[32];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, 32);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

TEST(EmbeddedAssets, HoldTheBuiltPageWithScriptHashesOfTheServedBytes) {
  const AssetStore& store = embedded_assets();
  std::vector<std::string> scripts;
  for (const auto& e : store.entries()) {
    EXPECT_FALSE(e.key.ends_with(".map")) << e.key;
    EXPECT_TRUE(store.get(e.key)) << e.key;
    // Scripts, style sheets, fonts and workers of every chunk the page build splits off get their type.
    if (e.key != "/_redirects") {
      EXPECT_NE(content_type_for(e.key), "application/octet-stream") << e.key;
    }
    if (e.key.ends_with(".js")) scripts.push_back(sha256_source(*store.get(e.key)));
  }
  for (const char* key : {"/index.html", "/manifest.json", "/_redirects", "/favicon.svg", "/icon-192.png",
                          "/icon-512.png"})
    EXPECT_TRUE(store.get(key)) << key;
  EXPECT_EQ(*store.get("/_redirects"), "# SPA fallback — 所有非文件请求返回 index.html\n/*  /index.html  200\n");
  // Compares order too: the hashes must follow the order of the entries.
  EXPECT_EQ(store.script_hashes(), scripts);
  // The opening quote and prefix take 8 characters, the base64 of 32 bytes 44 and the closing
  // quote 1, which makes 53.
  for (const auto& h : store.script_hashes()) EXPECT_EQ(h.size(), 53u);
}

}  // namespace
}  // namespace pelkin
