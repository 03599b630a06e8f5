#include "ssh/host_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "app/command_table.h"
#include "app/setup.h"
#include "ssh/commands.h"
#include "ssh/ssh_manager.h"
#include "sshd_fixture.h"
#include "support/fake_shell.h"

namespace pelkin::ssh {
namespace {

using testing::read_text;
using testing::TempDir;

std::string answer(const Outcome& o) { return o ? to_text(*o) : o.error(); }

std::string decoded(const char* json) {
  auto h = SshHost::from_json(Json::parse(json));
  return h ? to_text(h->to_json()) : h.error();
}

TEST(SshHostRecord, ReadsObjectsAndArraysOrFailsWithTheReadersText) {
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
  h.password = "secret";
  h.color = "#3b82f6";
  EXPECT_EQ(hosts_file_text({h, h}),
            "[\n  {\n    \"id\": \"1\",\n    \"name\": \"服务器 \\\"A\\\"\",\n    \"host\": \"10.0.0.1\",\n"
            "    \"port\": 22,\n    \"username\": \"root\",\n    \"auth_type\": \"password\",\n"
            "    \"password\": null,\n    \"private_key_path\": null,\n    \"group\": null,\n"
            "    \"color\": \"#3b82f6\"\n  },\n  {\n    \"id\": \"1\",\n    \"name\": \"服务器 \\\"A\\\"\",\n"
            "    \"host\": \"10.0.0.1\",\n    \"port\": 22,\n    \"username\": \"root\",\n"
            "    \"auth_type\": \"password\",\n    \"password\": null,\n    \"private_key_path\": null,\n"
            "    \"group\": null,\n    \"color\": \"#3b82f6\"\n  }\n]");
}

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

std::vector<std::string> names(const HostStore& s) {
  std::vector<std::string> out;
  for (const auto& h : s.hosts()) out.push_back(h.id + ":" + h.name);
  return out;
}

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SshHostStore, SavesReplacesDeletesAndWritesAPrivateFile) {
  TempDir tmp;
  auto file = tmp.path() / "data/com.pelkin.app/ssh_hosts.json";
  auto store = HostStore::load(file);
  EXPECT_TRUE(store.hosts().empty());
  EXPECT_FALSE(std::filesystem::exists(file));

  store.save(host("a", "first"));
  EXPECT_EQ(read_text(file), hosts_file_text({host("a", "first")}));
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);

  store.save(host("b", "second"));
  store.save(host("a", "renamed"));
  EXPECT_EQ(names(store), (std::vector<std::string>{"a:renamed", "b:second"}));
  store.remove("nobody");
  store.remove("a");
  store.remove("b");
  EXPECT_EQ(read_text(file), "[]");
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "ssh_hosts.json");  // no temporary file left behind
}

TEST(SshHostStore, LoadsDuplicateIdsAndDropsPasswords) {
  TempDir tmp;
  auto file = tmp.path() / "ssh_hosts.json";
  auto a = host("a", "one"), b = host("a", "two");
  a.password = "p";
  std::ofstream(file) << "[" << to_text(a.to_json()) << "," << to_text(b.to_json()) << "]\n\t ";
  auto store = HostStore::load(file);
  ASSERT_EQ(names(store), (std::vector<std::string>{"a:one", "a:two"}));
  EXPECT_FALSE(store.hosts()[0].password);
  store.save(host("a", "three"));
  EXPECT_EQ(names(store), (std::vector<std::string>{"a:three", "a:two"}));
  store.remove("a");
  EXPECT_TRUE(store.hosts().empty());
}

TEST(SshHostStore, AnUnreadableFileIsMovedAsideBeforeTheFirstWrite) {
  std::string good = to_text(host("a", "one").to_json());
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
    store.save(host("c", "new"));
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
      if (entry.path().filename().string().starts_with("ssh_hosts.json.corrupt-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(read_text(aside[0]), text);
    EXPECT_EQ(read_text(file), hosts_file_text({host("c", "new")}));
  }
}

// Calls a command through the dispatcher and waits for its answer.
std::string call(pelkin::testing::TestApp& t, const std::string& name, Json args) {
  std::promise<Outcome> done;
  Reply reply([&](Outcome o) { done.set_value(std::move(o)); });
  if (!invoke_handler(t.app, Invocation{name, CommandArgs(name, std::move(args)), "main"}, reply)) return "<not found>";
  return answer(done.get_future().get());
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
  EXPECT_EQ(read_text(file), hosts_file_text({a}));
  EXPECT_EQ(call(t, "ssh_all_status", Json::object()),
            R"([{"id":"a","connected":false,"last_seen":null,"last_error":null,"system_info":null}])");

  Json bad = a.to_json();
  bad["port"] = 70000;
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", bad}}),
            "invalid args `host` for command `ssh_save_host`: invalid value: integer `70000`, expected u16");
  EXPECT_EQ(call(t, "ssh_delete_host", Json::object()), "command ssh_delete_host missing required key hostId");
  EXPECT_EQ(call(t, "ssh_exec", Json{{"hostId", "a"}}), "command ssh_exec missing required key command");
  EXPECT_EQ(call(t, "ssh_exec", Json{{"hostId", "a"}, {"command", "true"}}), "未连接到该主机");
  EXPECT_EQ(call(t, "ssh_system_info", Json{{"hostId", "a"}}), "未连接到该主机");
  EXPECT_EQ(call(t, "ssh_disconnect", Json{{"hostId", "nobody"}}), "null");
  EXPECT_EQ(call(t, "ssh_delete_host", Json{{"hostId", "a"}}), "null");
  EXPECT_EQ(read_text(file), "[]");

  // After a restart the saved host comes back without its password.
  EXPECT_EQ(call(t, "ssh_save_host", Json{{"host", a.to_json()}}), "null");
  auto again = HostStore::load(file);
  ASSERT_EQ(again.hosts().size(), 1u);
  EXPECT_FALSE(again.hosts()[0].password);
}

TEST(SshSetup, RegistersTheManagerWithTheSavedHostsOfTheDataDirectory) {
  TempDir tmp;
  pelkin::testing::TestApp t;
  auto file = tmp.path() / t.context.config.identifier / "ssh_hosts.json";
  std::filesystem::create_directories(file.parent_path());
  auto a = host("a", "one");
  a.password = "kept in the file by someone else";
  std::string text = "[" + to_text(a.to_json()) + "]";
  std::ofstream(file) << text;
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  setup(t.app);
  old ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  a.password.reset();
  EXPECT_EQ(call(t, "ssh_list_hosts", Json::object()), "[" + to_text(a.to_json()) + "]");
  EXPECT_EQ(read_text(file), text);
}

}  // namespace
}  // namespace pelkin::ssh
