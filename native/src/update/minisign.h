#pragma once
// Minisign signatures checked against the configured public key: Ed25519 over
// the BLAKE2b-512 hash of the file ("ED") or over the file itself ("Ed"), and
// the global signature over the signature and its trusted comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace pelkin::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// `setting` is the Base64 text of a minisign public-key file.
Result<PublicKey> read_public_key(std::string_view setting);

// `signature` is the Base64 text of a minisign signature file. Returns the
// trusted comment once every check has passed.
Result<std::string> verify_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                     const PublicKey& key);

// The "file:" field of a trusted comment, empty when it has none.
std::string_view signed_file_name(std::string_view trusted_comment);

}  // namespace pelkin::update
