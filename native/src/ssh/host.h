#pragma once
// One saved SSH host: the record exchanged with the page and kept in the host file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace pelkin::ssh {

struct SshHost {
  std::string id;
  std::string name;
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string auth_type;                // exactly "key" selects the key file; anything else the password
  std::optional<std::string> password;  // kept in memory only, never written
  std::optional<std::string> private_key_path;
  std::optional<std::string> group;
  std::optional<std::string> color;

  bool uses_key() const { return auth_type == "key"; }

  // An object with the record's keys, or an array of its ten values in field order.
  static Result<SshHost> from_json(const Json& value);
  Json to_json() const;
};

// Refuses an address with "@" (libssh would read a user name out of it), white
// space or control characters; the text says why, for the page.
Status check_host_address(std::string_view host);

// The host file's text: the list pretty-printed, every password written as null.
std::string hosts_file_text(const std::vector<SshHost>& hosts);

}  // namespace pelkin::ssh
