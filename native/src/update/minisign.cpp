/*
 * Checks an update package against a minisign key, with libsodium doing the decoding, hashing and
 * signature arithmetic. Key and signature are each Base64 twice over: the outer layer yields the
 * text of a minisign file, whose second line is Base64 again and holds the binary fields.
 * Verification goes from the cheap checks of form and key id to hashing the file, then to the
 * signature of the hash and last to that of the trusted comment. The comment is returned only
 * after both signatures hold, so the file name read from it is signed text.
 */
#include "minisign.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "lib/fd_io.h"

namespace pelkin::update {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  // The static runs the initialisation once, even with several threads calling. sodium_init gives
  // 1 when the library was already started, so only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Four characters decode to three bytes; the extra 3 cover what the division drops. Ten
  // characters get 2 * 3 + 3 = 9 bytes of room, and the resize below cuts the buffer to the real
  // length.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Decoding stops at the first character outside the alphabet and still succeeds, so `end` must
  // be compared too: even a newline after the text makes it refused.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" and "a\nb" both give two, which the exact count in read_public_key relies on.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

using Digest = std::array<std::uint8_t, crypto_generichash_BYTES_MAX>;

// BLAKE2b-512 of the file, read in pieces.
Result<Digest> hash_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail("reading the update package failed: " + error_text());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (;;) {
    ssize_t n = read_some(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // The error text is taken before close, which may change errno.
      std::string why = error_text();
      ::close(fd);
      return fail("reading the update package failed: " + why);
    }
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  Digest digest;
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

}  // namespace

Result<PublicKey> read_public_key(std::string_view setting) {
  auto file = from_base64(setting);
  if (!file) return fail("the update public key is not Base64 text");
  auto lines = lines_of(as_text(*file));
  if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:"))
    return fail("the update public key is not a minisign public key");
  auto blob = from_base64(lines[1]);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, hence the offsets 2 and 10 below.
  if (!blob || blob->size() != 42 || (*blob)[0] != 'E' || (*blob)[1] != 'd')
    return fail("the update public key is not a minisign Ed25519 key");
  PublicKey key;
  std::memcpy(key.key_id.data(), blob->data() + 2, 8);
  std::memcpy(key.key.data(), blob->data() + 10, 32);
  return key;
}

Result<std::string> verify_file(const std::filesystem::path& file, std::string_view signature, const PublicKey& key) {
  if (!sodium_ready()) return fail("the signature library could not be started");
  auto text = from_base64(signature);
  if (!text) return fail("the update signature is not Base64 text");
  auto lines = lines_of(as_text(*text));
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrustedPrefix))
    return fail("the update signature is not a minisign signature");
  auto blob = from_base64(lines[1]);
  auto global = from_base64(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. Both sizes are checked here
  // because the code below reads at fixed offsets.
  if (!blob || blob->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return fail("the update signature is not a minisign signature");

  if ((*blob)[0] == 'E' && (*blob)[1] == 'd')
    return fail(
        "the update signature is a legacy minisign signature (minisign -l); the package must be signed prehashed");
  if ((*blob)[0] != 'E' || (*blob)[1] != 'D') return fail("the update signature uses an unknown algorithm");
  // The id is only a label that nothing signs; comparing it gives a clearer message than a failed
  // signature would.
  if (std::memcmp(blob->data() + 2, key.key_id.data(), 8) != 0)
    return fail("the update was signed with another key than the configured public key");
  const std::uint8_t* sig = blob->data() + 10;

  auto digest = TRY(hash_file(file));
  if (crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.key.data()) != 0)
    return fail("the update signature does not match the downloaded package");

  std::string comment(lines[2].substr(kTrustedPrefix.size()));
  // The global signature covers the 64 signature bytes followed by the comment without its prefix,
  // which ties the comment to this one signature: it cannot be moved to another package.
  std::vector<std::uint8_t> signed_comment(sig, sig + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
    return fail("the trusted comment of the update signature is not signed by the configured key");
  return comment;
}

// Fields are separated by tabs: "timestamp:1\tfile:a.tar.gz" gives "a.tar.gz". The first "file:"
// field wins, and the result is a view into the argument, so the caller keeps that string alive.
std::string_view signed_file_name(std::string_view trusted_comment) {
  while (!trusted_comment.empty()) {
    auto tab = trusted_comment.find('\t');
    auto field = trusted_comment.substr(0, tab);
    if (field.starts_with("file:")) return field.substr(5);
    if (tab == std::string_view::npos) break;
    trusted_comment.remove_prefix(tab + 1);
  }
  return {};
}

}  // namespace pelkin::update
