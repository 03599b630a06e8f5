#include "host_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>

#include "lib/json_decode.h"
#include "lib/private_file.h"

namespace pelkin::ssh {

namespace {

constexpr std::size_t max_file_size = 64 * 1024 * 1024;

bool is_field(const std::string& key) {
  static const std::set<std::string> fields = {
      "id", "name", "host", "port", "username", "auth_type", "password", "private_key_path", "group", "color"};
  return fields.contains(key);
}

// The reader drops repeated keys silently; a record that names a field twice is refused.
Result<Json> parse_without_repeated_fields(const std::string& text) {
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> repeated;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        const auto& key = parsed.get_ref<const std::string&>();
        if (is_field(key) && !open_objects.back().insert(key).second && !repeated) repeated = key;
        break;
      }
      default:
        break;
    }
    return true;
  };
  try {
    Json value = Json::parse(text, watch);
    if (repeated) return fail("duplicate field `" + *repeated + "`");
    return value;
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
}

}  // namespace

Result<std::vector<SshHost>> parse_hosts_file(const std::string& text) {
  if (text.starts_with("\xEF\xBB\xBF")) return fail("byte order mark");
  auto value = parse_without_repeated_fields(text);
  if (!value) return fail(value.error());
  if (!value->is_array()) return fail(invalid_type(*value, "a sequence"));
  std::vector<SshHost> hosts;
  for (const auto& element : *value) {
    auto host = SshHost::from_json(element);
    if (!host) return fail(host.error());
    host->password.reset();
    hosts.push_back(std::move(*host));
  }
  return hosts;
}

HostStore HostStore::load(std::filesystem::path file) {
  auto text = read_regular_file(file, max_file_size);
  if (!text) {
    std::error_code ec;
    bool present = std::filesystem::exists(file, ec);
    return HostStore(std::move(file), {}, present);
  }
  auto hosts = parse_hosts_file(*text);
  if (!hosts) return HostStore(std::move(file), {}, true);
  return HostStore(std::move(file), std::move(*hosts), false);
}

void HostStore::save(SshHost host) {
  auto it = std::find_if(hosts_.begin(), hosts_.end(), [&](const SshHost& h) { return h.id == host.id; });
  if (it != hosts_.end())
    *it = std::move(host);
  else
    hosts_.push_back(std::move(host));
  write();
}

void HostStore::remove(const std::string& id) {
  std::erase_if(hosts_, [&](const SshHost& h) { return h.id == id; });
  write();
}

void HostStore::write() {
  if (unreadable_) {
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = file_.string() + ".corrupt-" + std::to_string(seconds);
    // Rather no write at all than overwriting hosts that could not be read.
    if (std::rename(file_.c_str(), aside.c_str()) != 0 && errno != ENOENT) return;
    unreadable_ = false;
  }
  (void)write_private_file(file_, hosts_file_text(hosts_));
}

}  // namespace pelkin::ssh
