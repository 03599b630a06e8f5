/*
 * Loads the saved hosts from their file and rewrites the whole file on every change. A change is
 * made on a copy of the list, which replaces hosts_ only after the write succeeds, so memory and
 * disk stay in step. A file that exists but cannot be read or parsed is remembered as unreadable
 * at load, and the first write renames it before creating a new one.
 */
#include "host_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>

#include "lib/fd_io.h"
#include "lib/json_decode.h"
#include "lib/private_file.h"

namespace pelkin::ssh {

namespace {

// Bounds both reading and writing, so a list that was written is never too large to load.
constexpr std::size_t max_file_size = 64 * 1024 * 1024;

struct FieldBound {
  const char* key;
  const char* label;
  std::size_t max_bytes;
  // Gives null for an absent optional field, which check_field_sizes then skips.
  const std::string* (*of)(const SshHost&);
};

const std::string* optional_text(const std::optional<std::string>& v) { return v ? &*v : nullptr; }

// Generous for every real value; with them a record stays near 6 KiB even
// when every byte needs escaping, far from the read limit.
const FieldBound field_bounds[] = {
    {"id", "主机 ID", 256, [](const SshHost& h) { return &h.id; }},
    {"name", "名称", 256, [](const SshHost& h) { return &h.name; }},
    {"host", "主机地址", 255, [](const SshHost& h) { return &h.host; }},
    {"username", "用户名", 256, [](const SshHost& h) { return &h.username; }},
    {"auth_type", "认证方式", 32, [](const SshHost& h) { return &h.auth_type; }},
    {"password", "密码", 1024, [](const SshHost& h) { return optional_text(h.password); }},
    {"private_key_path", "密钥路径", 4096, [](const SshHost& h) { return optional_text(h.private_key_path); }},
    {"group", "分组", 256, [](const SshHost& h) { return optional_text(h.group); }},
    {"color", "颜色", 64, [](const SshHost& h) { return optional_text(h.color); }},
};

// Names left by a write that the program's end interrupted: the file's name,
// ".tmp-" and six characters of mkstemp.
bool is_stale_temporary(const std::string& name, const std::string& file_name) {
  const std::string prefix = file_name + ".tmp-";
  // For ssh_hosts.json the prefix has 19 bytes, so only names of exactly 25 match. The ".corrupt-"
  // copies that write sets aside have another prefix and are kept.
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

void remove_stale_temporaries(const std::filesystem::path& file) {
  // Cleanup is best effort: a directory that cannot be opened gives an empty loop, and a failed
  // removal is ignored.
  std::error_code ec;
  const std::string file_name = file.filename().string();
  for (const auto& entry :
       std::filesystem::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec))
    if (is_stale_temporary(entry.path().filename().string(), file_name) && entry.is_regular_file(ec))
      std::filesystem::remove(entry.path(), ec);
}

bool is_field(const std::string& key) {
  static const std::set<std::string> fields = {
      "id", "name", "host", "port", "username", "auth_type", "password", "private_key_path", "group", "color"};
  return fields.contains(key);
}

// The reader drops repeated keys silently; a record that names a field twice is refused.
Result<Json> parse_without_repeated_fields(const std::string& text) {
  // One set of keys for each object still open, innermost last. [{"id":"a"},{"id":"b"}] passes
  // because the first set is dropped at the closing brace; {"id":"a","id":"b"} is caught at the
  // second key.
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
        // insert reports false for a key already in the set. Unknown keys may repeat, and only the
        // first repeated field is kept for the error.
        if (is_field(key) && !open_objects.back().insert(key).second && !repeated) repeated = key;
        break;
      }
      default:
        break;
    }
    // Returning false would make the parser discard the value.
    return true;
  };
  auto value = parse_json(text, watch);
  // A syntax error takes precedence over a repeated field.
  if (value && repeated) return fail("duplicate field `" + *repeated + "`");
  return value;
}

}  // namespace

// Limits count bytes, not characters: a name of 100 Chinese characters takes 300 bytes in UTF-8
// and is refused against 256.
Status check_field_sizes(const SshHost& host) {
  for (const auto& bound : field_bounds) {
    const std::string* value = bound.of(host);
    if (value && value->size() > bound.max_bytes)
      return fail(std::string(bound.label) + "过长（" + bound.key + " 最多 " + std::to_string(bound.max_bytes) +
                  " 字节，收到 " + std::to_string(value->size()) + " 字节）");
  }
  return done();
}

// One bad element fails the whole text, so load sets the file aside complete instead of keeping
// part of it and losing the rest at the next write.
Result<std::vector<SshHost>> parse_hosts_file(const std::string& text) {
  // Refused explicitly, because the JSON library would skip the mark without an error.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("byte order mark");
  auto value = TRY(parse_without_repeated_fields(text));
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<SshHost> hosts;
  for (const auto& element : value) {
    auto host = TRY(SshHost::from_json(element));
    host.password.reset();
    hosts.push_back(std::move(host));
  }
  return hosts;
}

HostStore HostStore::load(std::filesystem::path file) {
  remove_stale_temporaries(file);
  auto text = read_regular_file(file, max_file_size);
  if (!text) {
    std::error_code ec;
    // Tells a file that is there but unreadable from one that does not exist; only the first has
    // to be moved aside later. This is asked before `file` is moved from.
    bool present = std::filesystem::exists(file, ec);
    return HostStore(std::move(file), {}, present);
  }
  auto hosts = parse_hosts_file(*text);
  if (!hosts) return HostStore(std::move(file), {}, true);
  return HostStore(std::move(file), std::move(*hosts), false);
}

Status HostStore::save(SshHost host) {
  TRY(check_field_sizes(host));
  TRY(check_host_address(host.host));
  std::vector<SshHost> hosts = hosts_;
  auto it = std::find_if(hosts.begin(), hosts.end(), [&](const SshHost& h) { return h.id == host.id; });
  if (it != hosts.end())
    *it = std::move(host);
  else
    hosts.push_back(std::move(host));
  return write(std::move(hosts));
}

Status HostStore::remove(const std::string& id) {
  std::vector<SshHost> hosts = hosts_;
  // An unknown id removes nothing, yet the file is still rewritten.
  std::erase_if(hosts, [&](const SshHost& h) { return h.id == id; });
  return write(std::move(hosts));
}

Status HostStore::write(std::vector<SshHost> hosts) {
  auto refused = [&](const std::string& cause) { return fail("无法写入 " + file_.string() + ": " + cause); };
  std::string text = hosts_file_text(hosts);
  // Checked before the old file is moved, so an oversized list leaves the disk untouched.
  if (text.size() > max_file_size) return refused("主机列表超过 64 MiB");
  if (unreadable_) {
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = file_.string() + ".corrupt-" + std::to_string(seconds);
    // Rather no write at all than overwriting hosts that could not be read.
    if (std::rename(file_.c_str(), aside.c_str()) != 0 && errno != ENOENT)
      return refused(std::string("无法移开读不出的旧文件: ") + error_text());
    // Cleared before the write, so a retry after a failed write does not move anything aside
    // again. ENOENT also leads here: the old file has already gone, and there is nothing to
    // preserve.
    unreadable_ = false;
  }
  if (auto s = write_private_file(file_, text); !s) return refused(s.error());
  hosts_ = std::move(hosts);
  return done();
}

}  // namespace pelkin::ssh
