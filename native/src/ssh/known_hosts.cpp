#include "known_hosts.h"

#include <cerrno>
#include <system_error>

#include "base/json.h"
#include "lib/private_file.h"

namespace pelkin::ssh {

namespace {

constexpr std::size_t max_file_size = 16 * 1024 * 1024;

// The recorded entries; a file that exists but cannot be read refuses every
// server rather than trusting each one anew.
Result<Json> read_entries(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) && !ec) return Json::array();
  auto text = read_regular_file(file, max_file_size);
  if (!text) return fail("无法读取主机密钥记录 " + file.string() + ": " + text.error());
  auto value = parse_json(*text);
  if (!value || !value->is_array()) return fail("主机密钥记录 " + file.string() + " 已损坏");
  return std::move(*value);
}

const Json* find_entry(const Json& entries, const std::string& host, std::uint16_t port) {
  for (const auto& e : entries)
    if (e.is_object() && e.value("host", Json()) == Json(host) && e.value("port", Json()) == Json(port)) return &e;
  return nullptr;
}

}  // namespace

std::optional<std::string> KnownHosts::recorded_type(const std::string& host, std::uint16_t port) const {
  std::lock_guard lock(mutex_);
  auto entries = read_entries(file_);
  if (!entries) return std::nullopt;
  const Json* e = find_entry(*entries, host, port);
  if (!e || !(*e)["type"].is_string()) return std::nullopt;
  return (*e)["type"].get<std::string>();
}

Status KnownHosts::check(const std::string& host, std::uint16_t port, const HostKey& key) {
  std::lock_guard lock(mutex_);
  auto entries = read_entries(file_);
  if (!entries) return fail(entries.error());
  if (const Json* e = find_entry(*entries, host, port)) {
    if (e->value("type", Json()) == Json(key.type) && e->value("key", Json()) == Json(key.base64)) return done();
    return fail("服务器的主机密钥与记录不符（收到 " + key.type + " " + key.fingerprint + "），已拒绝连接");
  }
  entries->push_back(Json{{"host", host}, {"port", port}, {"type", key.type}, {"key", key.base64}});
  if (auto s = write_private_file(file_, entries->dump(2)); !s)
    return fail("无法记录主机密钥 " + file_.string() + ": " + s.error());
  return done();
}

}  // namespace pelkin::ssh
