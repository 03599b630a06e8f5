/*
 * Compares the key a server presents with the entries of a JSON array on disk, and appends an
 * entry when the server has none. Both class methods take the mutex, read the file afresh and pick
 * entries by port and normalised name, so nothing is cached between calls. `recorded_type` only
 * reads, while `check` may rewrite the whole file.
 */
#include "known_hosts.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/json.h"
#include "lib/private_file.h"

namespace pelkin::ssh {

namespace {

constexpr std::size_t max_file_size = 16 * 1024 * 1024;

// The recorded entries; a file that exists but cannot be read refuses every
// server rather than trusting each one anew.
Result<Json> read_entries(const std::filesystem::path& file) {
  std::error_code ec;
  // Only a definite absence gives the empty list; if the existence test itself errs, the read
  // below is still tried.
  if (!std::filesystem::exists(file, ec) && !ec) return Json::array();
  auto text = read_regular_file(file, max_file_size);
  if (!text) return fail("无法读取主机密钥记录 " + file.string() + ": " + text.error());
  auto value = parse_json(*text);
  if (!value || !value->is_array()) return fail("主机密钥记录 " + file.string() + " 已损坏");
  return std::move(*value);
}

// The entries of one server, also those recorded under another spelling of
// its name before entries were keyed by `known_host_name`.
std::vector<const Json*> entries_of(const Json& entries, const std::string& name, std::uint16_t port) {
  std::vector<const Json*> found;
  for (const auto& e : entries) {
    if (!e.is_object() || e.value("port", Json()) != Json(port)) continue;
    const Json& host = e.value("host", Json());
    if (host.is_string() && known_host_name(host.get<std::string>()) == name) found.push_back(&e);
  }
  return found;
}

}  // namespace

std::string known_host_name(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  return ascii_lower(host);
}

std::optional<std::string> KnownHosts::recorded_type(const std::string& host, std::uint16_t port) const {
  std::lock_guard lock(mutex_);
  auto entries = read_entries(file_);
  // An unreadable file merely gives no preference here; `check` is what turns it into a refusal.
  if (!entries) return std::nullopt;
  auto found = entries_of(*entries, known_host_name(host), port);
  if (found.empty() || !(*found[0])["type"].is_string()) return std::nullopt;
  return (*found[0])["type"].get<std::string>();
}

Status KnownHosts::check(const std::string& host, std::uint16_t port, const HostKey& key) {
  // Held from the read to the write, so two first contacts through this object cannot overwrite
  // each other's new entry.
  std::lock_guard lock(mutex_);
  auto entries = TRY(read_entries(file_));
  std::string name = known_host_name(host);
  auto found = entries_of(entries, name, port);
  for (const Json* e : found)
    if (e->value("type", Json()) != Json(key.type) || e->value("key", Json()) != Json(key.base64))
      return fail("服务器的主机密钥与记录不符（收到 " + key.type + " " + key.fingerprint + "），已拒绝连接");
  if (!found.empty()) return done();
  // This may move the array's elements, so the pointers in `found` must not be used from here on.
  entries.push_back(Json{{"host", name}, {"port", port}, {"type", key.type}, {"key", key.base64}});
  // A new key counts as accepted only once it is written.
  if (auto s = write_private_file(file_, entries.dump(2)); !s)
    return fail("无法记录主机密钥 " + file_.string() + ": " + s.error());
  return done();
}

}  // namespace pelkin::ssh
