/*
 * Tests how SSH host records are decoded, limited in size, kept in order and written to disk,
 * first on HostStore itself and then through the command dispatcher with a manager that owns the
 * store. The recurring rule is that memory and file agree except for passwords, which stay in
 * memory and are written as null. Loading leaves the host file as it is, even one it cannot read,
 * and a later save moves such a file aside before writing. Failures are provoked with malformed
 * text, oversized fields and a small mounted file system that can be full or read-only.
 */
#include "ssh/host_store.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <set>

#include "app/setup.h"
#include "ssh/commands.h"
#include "ssh/ssh_manager.h"
#include "sshd_fixture.h"
#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin::ssh {
namespace {

using testing::read_text;
using testing::TempDir;

// Errors come out bare and successes as JSON, so an expected value of null means success without a
// result.
std::string answer(const Outcome& o) { return o ? to_text(*o) : o.error(); }

// Goes from JSON to a record and back, which shows both what was read and what an absent field
// turns into. The input must be valid JSON, as a syntax error would throw here and not reach the
// record's reader.
std::string decoded(const char* json) {
  auto h = SshHost::from_json(Json::parse(json));
  return h ? to_text(h->to_json()) : h.error();
}

TEST(SshHostRecord, ReadsObjectsAndArraysOrFailsWithTheReadersText) {
  // Objects may leave out optional fields, which become null, and may carry unknown ones, which
  // are dropped. An array has no names to go by, so it needs all ten elements: nine fail even
  // though the missing one is optional. A port of 70000 is over the 65535 that 16 bits hold.
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"id":"a","name":"n","host":"h","port":22,"username":"u","auth_type":"key","extra":1,"color":null})",
       R"({"id":"a","name":"n","host":"h","port":22,"username":"u","auth_type":"key","password":null,"private_key_path":null,"group":null,"color":null})"},
      {R"(["a","n","h",2222,"u","password","pw","/k","g","#112233"])",
       R"({"id":"a","name":"n","host":"h","port":2222,"username":"u","auth_type":"password","password":"pw","private_key_path":"/k","group":"g","color":"#112233"})"},
      {R"(["a","n","h",22,"u","password",null,null,null])",
       "invalid length 9, expected struct SshHost with 10 elements"},
      {R"(["a","n","h","22","u","password",null,null,null,null])", "invalid type: string \"22\", expected u16"},
      {R"({"id":"a","name":"n","host":"h","port":70000,"username":"u","auth_type":"key"})",
       "invalid value: integer `70000`, expected u16"},
      {R"({"id":"a","name":"n","host":"h","port":"22","username":"u","auth_type":"key"})",
       "invalid type: string \"22\", expected u16"},
      {R"({"id":"a","name":"n","host":"h","username":"u","auth_type":"key"})", "missing field `port`"},
      {R"({"id":"a","name":"n","host":"h","port":22,"username":"u","auth_type":"key","group":5})",
       "invalid type: integer `5`, expected a string"},
      {R"(5)", "invalid type: integer `5`, expected struct SshHost"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.json), c.expected) << c.json;
}

TEST(SshHostFile, PrettyTextWithPasswordsAsNull) {
  EXPECT_EQ(hosts_file_text({}), "[]");
  SshHost h;
  h.id = "1";
  h.name = "服务器 \"A\"";
  h.host = "10.0.0.1";
  h.port = 22;
  h.username = "root";
  h.auth_type = "password";
  // Set so that the null in the expected text proves the password is dropped on writing, not just
  // absent.
  h.password = "secret";
  h.color = "#3b82f6";
  // The same host twice shows the separator between records, and that the writer does not merge
  // equal ids. The name checks that quotes are escaped while Chinese text stays readable.
  EXPECT_EQ(hosts_file_text({h, h}),
            "[\n  {\n    \"id\": \"1\",\n    \"name\": \"服务器 \\\"A\\\"\",\n    \"host\": \"10.0.0.1\",\n"
            "    \"port\": 22,\n    \"username\": \"root\",\n    \"auth_type\": \"password\",\n"
            "    \"password\": null,\n    \"private_key_path\": null,\n    \"group\": null,\n"
            "    \"color\": \"#3b82f6\"\n  },\n  {\n    \"id\": \"1\",\n    \"name\": \"服务器 \\\"A\\\"\",\n"
            "    \"host\": \"10.0.0.1\",\n    \"port\": 22,\n    \"username\": \"root\",\n"
            "    \"auth_type\": \"password\",\n    \"password\": null,\n    \"private_key_path\": null,\n"
            "    \"group\": null,\n    \"color\": \"#3b82f6\"\n  }\n]");
}

// The password is left unset, so a host made here reads back from the file as the same record.
SshHost host(const std::string& id, const std::string& name) {
  SshHost h;
  h.id = id;
  h.name = name;
  h.host = "example.org";
  h.port = 22;
  h.username = "u";
  h.auth_type = "password";
  return h;
}

// Keeps the list order, so a comparison also catches a host that was replaced by removing and
// appending it.
std::vector<std::string> names(const HostStore& s) {
  std::vector<std::string> out;
  for (const auto& h : s.hosts()) out.push_back(h.id + ":" + h.name);
  return out;
}

mode_t mode_of(const std::filesystem::path& p) {
  // Zeroed first, so a path that cannot be examined gives mode 0 and fails the comparison. The
  // mask drops the file type bits and leaves, for example, 0600.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SshHostStore, SavesReplacesDeletesAndWritesAPrivateFile) {
  TempDir tmp;
  // Neither parent folder exists yet. Loading must treat that as an empty list and create nothing;
  // the first save makes the folders.
  auto file = tmp.path() / "data/com.pelkin.app/ssh_hosts.json";
  auto store = HostStore::load(file);
  EXPECT_TRUE(store.hosts().empty());
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(store.save(host("a", "first")));
  EXPECT_EQ(read_text(file), hosts_file_text({host("a", "first")}));
  EXPECT_EQ(mode_of(file), 0600u);
  // The folder is private as well, since access to it would let others replace the file whatever
  // the file's own mode is.
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);

  ASSERT_TRUE(store.save(host("b", "second")));
  // Saving a known id replaces the record where it stands, so "a" stays ahead of "b" under its new
  // name.
  ASSERT_TRUE(store.save(host("a", "renamed")));
  EXPECT_EQ(names(store), (std::vector<std::string>{"a:renamed", "b:second"}));
  // Removing an id that is not in the list succeeds and changes nothing.
  ASSERT_TRUE(store.remove("nobody"));
  ASSERT_TRUE(store.remove("a"));
  ASSERT_TRUE(store.remove("b"));
  // The last removal leaves a file with an empty list; the file itself is not deleted.
  EXPECT_EQ(read_text(file), "[]");
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "ssh_hosts.json");  // no temporary file left behind
}

TEST(SshHostStore, LoadsDuplicateIdsAndDropsPasswords) {
  TempDir tmp;
  auto file = tmp.path() / "ssh_hosts.json";
  auto a = host("a", "one"), b = host("a", "two");
  a.password = "p";
  // White space after the closing bracket is valid JSON, unlike the stray letter that makes a file
  // unreadable in the next test.
  std::ofstream(file) << "[" << to_text(a.to_json()) << "," << to_text(b.to_json()) << "]\n\t ";
  auto store = HostStore::load(file);
  ASSERT_EQ(names(store), (std::vector<std::string>{"a:one", "a:two"}));
  EXPECT_FALSE(store.hosts()[0].password);
  // With two records of one id, a save replaces the first and leaves the second, while the remove
  // below takes out both.
  ASSERT_TRUE(store.save(host("a", "three")));
  EXPECT_EQ(names(store), (std::vector<std::string>{"a:three", "a:two"}));
  ASSERT_TRUE(store.remove("a"));
  EXPECT_TRUE(store.hosts().empty());
}

TEST(SshHostStore, AnUnreadableFileIsMovedAsideBeforeTheFirstWrite) {
  std::string good = to_text(host("a", "one").to_json());
  // In order: a record without its required fields, text after the list, a byte that is not UTF-8,
  // a key given twice in one record, a byte order mark, and an object in place of the list. One
  // bad record is enough to reject the whole file, even with a good one beside it.
  for (std::string text :
       {"[" + good + R"(,{"id":"b"}])", "[" + good + "] x", std::string("[\"\xff\"]"),
        std::string(R"([{"id":"a","id":"b","name":"n","host":"h","port":1,"username":"u","auth_type":"k"}])"),
        std::string("\xEF\xBB\xBF[]"), std::string("{}")}) {
    TempDir tmp;
    auto file = tmp.path() / "ssh_hosts.json";
    std::ofstream(file) << text;
    auto store = HostStore::load(file);
    EXPECT_TRUE(store.hosts().empty()) << text;
    EXPECT_EQ(read_text(file), text);  // loading never touches the file
    // The save must still succeed. Writing straight over the file would destroy hosts that someone
    // could perhaps recover by hand.
    ASSERT_TRUE(store.save(host("c", "new")));
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
      if (entry.path().filename().string().starts_with("ssh_hosts.json.corrupt-")) aside.push_back(entry.path());
    // Only the start of the name is compared because the rest varies. Exactly one such file means
    // the text was moved once and not copied repeatedly.
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(read_text(aside[0]), text);
    // The good record from the old text is not carried over; it lives on only in the file moved
    // aside.
    EXPECT_EQ(read_text(file), hosts_file_text({host("c", "new")}));
  }
}

TEST(SshHostStore, RefusesOversizedFieldsAndKeepsTheList) {
  TempDir tmp;
  auto file = tmp.path() / "ssh_hosts.json";
  auto store = HostStore::load(file);
  ASSERT_TRUE(store.save(host("a", "one")));
  const std::string before = read_text(file);
  struct Case {
    // A plain function pointer is enough, as the lambdas in the table capture nothing. Each one
    // fills a single field with the given number of bytes.
    void (*grow)(SshHost&, std::size_t);
    std::size_t limit;
    const char* text;
  } cases[] = {
      {[](SshHost& h, std::size_t n) { h.id = std::string(n, 'i'); }, 256, "主机 ID过长（id 最多 256 字节"},
      {[](SshHost& h, std::size_t n) { h.name = std::string(n, 'n'); }, 256, "名称过长（name 最多 256 字节"},
      {[](SshHost& h, std::size_t n) { h.host = std::string(n, 'h'); }, 255, "主机地址过长（host 最多 255 字节"},
      {[](SshHost& h, std::size_t n) { h.username = std::string(n, 'u'); }, 256, "用户名过长"},
      {[](SshHost& h, std::size_t n) { h.auth_type = std::string(n, 'k'); }, 32, "认证方式过长"},
      {[](SshHost& h, std::size_t n) { h.password = std::string(n, 'p'); }, 1024, "密码过长"},
      {[](SshHost& h, std::size_t n) { h.private_key_path = std::string(n, '/'); }, 4096, "密钥路径过长"},
      {[](SshHost& h, std::size_t n) { h.group = std::string(n, 'g'); }, 256, "分组过长"},
      {[](SshHost& h, std::size_t n) { h.color = std::string(n, '#'); }, 64, "颜色过长（color 最多 64 字节"},
  };
  for (const auto& c : cases) {
    SshHost at_limit = host("b", "two"), over = host("b", "two");
    c.grow(at_limit, c.limit);
    // One byte past the limit, so the pair pins the boundary: an id of 256 bytes passes and one of
    // 257 is refused.
    c.grow(over, c.limit + 1);
    // The host at the limit is only checked, not saved, so the store still holds just "a" when its
    // names are compared below.
    EXPECT_TRUE(check_field_sizes(at_limit)) << c.text;
    auto refused = store.save(over);
    ASSERT_FALSE(refused) << c.text;
    // Only the start is compared, as the message goes on after the part that names the field.
    EXPECT_TRUE(refused.error().starts_with(c.text)) << refused.error();
    EXPECT_EQ(names(store), (std::vector<std::string>{"a:one"}));
  }
  EXPECT_EQ(read_text(file), before);
}

TEST(SshHostStore, RemovesTemporariesThatAnInterruptedWriteLeft) {
  TempDir tmp;
  auto file = tmp.path() / "ssh_hosts.json";
  std::ofstream(file) << hosts_file_text({host("a", "one")});
  // The first two have the six-character ending that mkstemp produces and must go. The others miss
  // that pattern by a longer ending, another infix or another base name, and must stay, above all
  // the file set aside as corrupt.
  for (const char* name : {"ssh_hosts.json.tmp-AbC123", "ssh_hosts.json.tmp-zzzzzz", "ssh_hosts.json.tmp-long-name",
                           "ssh_hosts.json.corrupt-17", "other.tmp-AbC123"})
    std::ofstream(tmp.path() / name) << "x";
  // Loading is what cleans up, so the folder is listed only after this line.
  auto store = HostStore::load(file);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"ssh_hosts.json", "ssh_hosts.json.tmp-long-name", "ssh_hosts.json.corrupt-17",
                                         "other.tmp-AbC123"}));
  EXPECT_EQ(names(store), (std::vector<std::string>{"a:one"}));
}

// Calls a command through the dispatcher and waits for its answer.
std::string call(pelkin::testing::TestApp& t, const std::string& name, Json args) {
  // The reply refers to this local promise, which works because the function does not return
  // before the answer has arrived.
  std::promise<Outcome> done;
  Reply reply([&](Outcome o) { done.set_value(std::move(o)); });
  // A false return means that no command has this name. No reply is to be waited for then, so the
  // function returns a marker in place of blocking on the promise.
  if (!dispatch(pelkin::testing::program_commands(), t.app,
                Invocation{name, CommandArgs(name, std::move(args)), "main"}, reply))
    return "<not found>";
  return answer(done.get_future().get());
}

// A small tmpfs of its own, so a full disk and a read-only folder can be made
// (as root, permission bits do not stop writes).
class SmallTmpfs {
 public:
  SmallTmpfs() {
    // Mounted over the temporary folder, with 64 KiB in all, so that a handful of large hosts
    // fills it. Mounting needs privileges, hence the recorded outcome instead of an assertion.
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    // Read straight after the failed mount, before another call can overwrite errno.
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    // The destructor's body runs before the members are destroyed, so the mount is gone by the
    // time TempDir removes its folder. Detaching works even while something still has a file open
    // there.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  bool make_read_only() {
    // A remount changes the flags of the existing mount and keeps its files, so the hosts saved
    // before can still be read.
    return ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

TEST(SshHostCommands, AWriteThatFailsIsRefusedAndTheListStaysAsOnDisk) {
  SmallTmpfs fs;
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.why() << "); needs root";
  auto file = fs.path() / "ssh_hosts.json";
  pelkin::testing::TestApp t;
  t.app.states.manage(std::make_shared<SshManager>(HostStore::load(file)));
  auto saved = [&] { return call(t, "ssh_list_hosts", Json::object()); };
  // Brings the file into the same form as the list command's answer. The two can be equal only
  // because these hosts have no passwords, which the file would show as null.
  auto on_disk = [&] {
    auto hosts = parse_hosts_file(read_text(file));
    Json list = Json::array();
    for (const auto& h : *hosts) list.push_back(h.to_json());
    return to_text(list);
  };

  // Full: each write needs room for the new file beside the old one.
  std::string refused;
  // A record takes over 4250 bytes, and the old and new files together must fit in 65536. The
  // ninth save would need 8 + 9 records, over 72000 bytes, so the disk is full well before the
  // limit of 40, which only stops an endless loop.
  for (int i = 0; i < 40 && refused.empty(); ++i) {
    auto h = host("h" + std::to_string(i), std::string(250, 'n'));
    // 4000 bytes of path and 250 of name are just under their limits of 4096 and 256, so the
    // refusal comes from the disk and not from the size check.
    h.private_key_path = std::string(4000, 'k');
    std::string a = call(t, "ssh_save_host", Json{{"host", h.to_json()}});
    if (a != "null") refused = a;
  }
  EXPECT_EQ(refused, "无法写入 " + file.string() + ": No space left on device");
  // The refused host must not linger in memory, or the page would list a host that is gone after a
  // restart.
  EXPECT_EQ(saved(), on_disk());
  for (const auto& entry : std::filesystem::directory_iterator(fs.path()))
    EXPECT_EQ(entry.path().filename(), "ssh_hosts.json");  // the failed write's temporary is gone

  // Read-only: neither a save nor a delete changes the list.
  const std::string before = read_text(file);
  ASSERT_TRUE(fs.make_read_only()) << std::strerror(errno);
  const std::string read_only = "无法写入 " + file.string() + ": Read-only file system";
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", host("new", "n").to_json()}}), read_only);
  // The first save fitted easily, so h0 exists and this delete really has to write.
  EXPECT_EQ(call(t, "ssh_delete_host", Json{{"hostId", "h0"}}), read_only);
  EXPECT_EQ(saved(), on_disk());
  EXPECT_EQ(read_text(file), before);
}

TEST(SshHostCommands, ThroughTheDispatcher) {
  TempDir tmp;
  auto file = tmp.path() / "ssh_hosts.json";
  pelkin::testing::TestApp t;
  t.app.states.manage(std::make_shared<SshManager>(HostStore::load(file)));
  auto a = host("a", "one");
  a.password = "pw";
  EXPECT_EQ(call(t, "ssh_list_hosts", Json::object()), "[]");
  EXPECT_EQ(call(t, "ssh_all_status", Json::object()), "[]");
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", a.to_json()}}), "null");
  // The password stays in memory only.
  EXPECT_EQ(call(t, "ssh_list_hosts", Json::object()), "[" + to_text(a.to_json()) + "]");
  // The list answer above still has the password, while the file holds null for the same host.
  EXPECT_EQ(read_text(file), hosts_file_text({a}));
  // A saved host has a status row before it was ever connected.
  EXPECT_EQ(call(t, "ssh_all_status", Json::object()),
            R"([{"id":"a","connected":false,"last_seen":null,"last_error":null,"system_info":null}])");

  Json bad = a.to_json();
  // Set in the JSON itself, as the record's port field could not hold 70000. The error then names
  // the argument and the command in front of the reader's own text.
  bad["port"] = 70000;
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", bad}}),
            "invalid args `host` for command `ssh_save_host`: invalid value: integer `70000`, expected u16");
  EXPECT_EQ(call(t, "ssh_delete_host", Json::object()), "command ssh_delete_host missing required key hostId");
  EXPECT_EQ(call(t, "ssh_exec", Json{{"hostId", "a"}}), "command ssh_exec missing required key command");
  // Being saved is not enough to run a command: without a session the answer is the same as after
  // a disconnect.
  EXPECT_EQ(call(t, "ssh_exec", Json{{"hostId", "a"}, {"command", "true"}}), "未连接到该主机");
  EXPECT_EQ(call(t, "ssh_system_info", Json{{"hostId", "a"}}), "未连接到该主机");
  EXPECT_EQ(call(t, "ssh_disconnect", Json{{"hostId", "nobody"}}), "null");
  EXPECT_EQ(call(t, "ssh_delete_host", Json{{"hostId", "a"}}), "null");
  EXPECT_EQ(read_text(file), "[]");

  // After a restart the saved host comes back without its password.
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", a.to_json()}}), "null");
  // A second store on the same file sees only what was written, as a new start of the program
  // would.
  auto again = HostStore::load(file);
  ASSERT_EQ(again.hosts().size(), 1u);
  EXPECT_FALSE(again.hosts()[0].password);
}

TEST(SshSetup, RegistersTheManagerWithTheSavedHostsOfTheDataDirectory) {
  TempDir tmp;
  pelkin::testing::TestApp t;
  // The path that setup is expected to work out by itself: the data home, then the application's
  // identifier, then the file name.
  auto file = tmp.path() / t.context.config.identifier / "ssh_hosts.json";
  std::filesystem::create_directories(file.parent_path());
  auto a = host("a", "one");
  a.password = "kept in the file by someone else";
  std::string text = "[" + to_text(a.to_json()) + "]";
  std::ofstream(file) << text;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before the variable changes. Afterwards the old pointer only tells whether the variable
  // was set, so that it is restored or unset accordingly.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  // The variable has to point at the temporary folder before this call, or setup would load the
  // hosts of the user running the tests.
  setup(t.app);
  old ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  a.password.reset();
  EXPECT_EQ(call(t, "ssh_list_hosts", Json::object()), "[" + to_text(a.to_json()) + "]");
  // The password in the file is ignored but not erased: setup only reads, and the text changes
  // with the next write.
  EXPECT_EQ(read_text(file), text);
}

}  // namespace
}  // namespace pelkin::ssh
