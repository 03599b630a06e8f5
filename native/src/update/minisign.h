#pragma once
// Minisign signatures checked against the configured public key: Ed25519 over
// the BLAKE2b-512 hash of the file ("ED", minisign's default), and the global
// signature over the signature and its trusted comment.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelkin::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// `setting` is the Base64 text of a minisign public-key file.
Result<PublicKey> read_public_key(std::string_view setting);

// `signature` is the Base64 text of a minisign signature file; the file is
// hashed piece by piece. Returns the trusted comment once every check has
// passed. Legacy signatures ("Ed", `minisign -l`) sign the whole file, which
// would have to be held in memory to be checked: they are refused.
Result<std::string> verify_file(const std::filesystem::path& file, std::string_view signature, const PublicKey& key);

// The "file:" field of a trusted comment, empty when it has none.
std::string_view signed_file_name(std::string_view trusted_comment);

}  // namespace pelkin::update
