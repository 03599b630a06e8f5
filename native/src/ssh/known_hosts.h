#pragma once
// The server keys this program has accepted, trusted on first use. Kept in its
// own file beside the host file, one entry per server: its address as
// `known_host_name` spells it, and its port.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelkin::ssh {

struct HostKey {
  std::string type;         // algorithm name, e.g. "ssh-ed25519"
  std::string base64;       // the public key blob
  std::string fingerprint;  // "SHA256:…", for the refusal text
};

// The spelling a server is known by: ASCII letters in lower case and without
// the trailing dot of a fully qualified name, so "Example.com." is "example.com".
std::string known_host_name(std::string_view host);

class KnownHosts {
 public:
  explicit KnownHosts(std::filesystem::path file) : file_(std::move(file)) {}

  // The key type recorded for a server, so the handshake can ask for that one.
  std::optional<std::string> recorded_type(const std::string& host, std::uint16_t port) const;

  // An unknown server's key is recorded and accepted; a known server must
  // present exactly the recorded key (another algorithm counts as a change),
  // that of every entry an older spelling of it left.
  Status check(const std::string& host, std::uint16_t port, const HostKey& key);

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;  // serialises every read and rewrite of the file
};

}  // namespace pelkin::ssh
