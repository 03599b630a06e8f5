/*
 * Checks connecting, testing, disconnecting and host key memory of the SSH manager against an sshd
 * that a fixture starts, comparing the answers in their text form. A typical test builds its own
 * server and manager, so sessions, recorded keys and server logs do not carry over from one test
 * to the next. The client's answer is often checked together with the server's log or the known
 * hosts file, as these show what really happened on the other side. One test calls KnownHosts
 * directly without a server, and two refuse system calls on a thread of their own to reach
 * failures that are hard to cause otherwise.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cerrno>
#include <future>
#include <thread>

#include "manager_fixture.h"
#include "ssh/commands.h"
#include "ssh/known_hosts.h"
#include "ssh/ssh_manager.h"
#include "support/seccomp_filter.h"

namespace pelkin::ssh {
namespace {

using testing::TempDir;
using testing::TestManager;
using testing::TestSshd;

// A success is JSON text, so a command without a result gives null and a string keeps its quotes,
// while a failure is the bare message. The quotes therefore tell a successful string from an error
// with the same words.
std::string answer(const Outcome& o) { return o ? to_text(*o) : o.error(); }

TEST(SshConnect, AuthenticationTable) {
  TestSshd sshd;
  TestManager m;
  // Changes only the authentication type and the password of a host that would log in, so a
  // failing case can be put down to those two fields.
  auto with_password = [&](std::string auth_type, std::optional<std::string> password) {
    auto h = sshd.password_host();
    h.auth_type = std::move(auth_type);
    h.password = std::move(password);
    return h;
  };
  auto with_key = [&](std::optional<std::string> path) {
    auto h = sshd.key_host("pkt_key", "id_ed25519");
    h.private_key_path = std::move(path);
    return h;
  };
  auto key = [&](const char* name) { return sshd.key(name).string(); };
  TempDir not_a_key;
  // Kept to prove further down that a failed load does not quote the key's contents in its
  // message.
  std::string encrypted_key = testing::read_text(sshd.key("id_encrypted"));

  struct Case {
    const char* name;
    // The cases "Key" and the empty type both log in by password: the match with "key" is exact,
    // and these other values fall back to the password.
    SshHost host;
    std::string expected;  // the answer, or its start when it ends with "…"
  } cases[] = {
      {"right password", with_password("password", "pkt-secret"), "null"},
      {"wrong password", with_password("password", "nope"), "认证失败"},
      {"absent password", with_password("password", std::nullopt), "认证失败"},
      {"Key is not key", with_password("Key", "pkt-secret"), "null"},
      {"empty auth type", with_password("", "pkt-secret"), "null"},
      {"ed25519 key", with_key(key("id_ed25519")), "null"},
      {"ecdsa key", with_key(key("id_ecdsa")), "null"},
      {"rsa key", with_key(key("id_rsa")), "null"},
      {"no key path", with_key(std::nullopt), "未指定密钥路径"},
      {"empty key path", with_key(""), "加载密钥失败: …"},
      {"missing key file", with_key(key("absent")), "加载密钥失败: " + key("absent") + ": No such file or directory"},
      {"directory as key", with_key(not_a_key.path().string()),
       "加载密钥失败: " + not_a_key.path().string() + ": 不是普通文件"},
      {"encrypted key", with_key(key("id_encrypted")), "加载密钥失败: " + key("id_encrypted") + ": 无法解析私钥…"},
      {"not a key", with_key(key("id_ed25519.pub")), "加载密钥失败: …"},
  };
  for (auto& c : cases) {
    std::string got = answer(test_connection(m.manager, c.host));
    // The table writes null for success, but a connection test answers with a message, so the
    // expectation is turned into that quoted string before comparing.
    if (c.expected == "null") c.expected = "\"连接成功\"";
    // The ellipsis marks an ending that is not compared, such as a library's own words. It takes
    // three bytes in UTF-8, so cutting three from the size leaves exactly the text before it.
    if (c.expected.ends_with("…"))
      EXPECT_TRUE(got.starts_with(c.expected.substr(0, c.expected.size() - 3))) << c.name << ": " << got;
    else
      EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(got.find("PRIVATE KEY"), std::string::npos) << c.name;
    // Twenty bytes from offset 40 of the encrypted key serve as a sample of its contents; finding
    // them in an answer would mean that key text had leaked into an error.
    EXPECT_EQ(got.find(encrypted_key.substr(40, 20)), std::string::npos) << c.name;
  }
  EXPECT_EQ(answer(all_status(m.manager)), "[]");  // testing never keeps a session
}

TEST(SshConnect, TildeInKeyPathIsTheHomeDirectory) {
  TestSshd sshd;
  TestManager m;
  TempDir home;
  std::filesystem::create_directories(home.path() / ".ssh");
  std::filesystem::copy_file(sshd.key("id_ed25519"), home.path() / ".ssh/id_ed25519");
  // The value is copied because the pointer from getenv may no longer hold it once setenv has
  // replaced the variable.
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  auto h = sshd.key_host("pkt_key", "id_ed25519");
  // The tilde is passed on literally, as no shell expands it here. The key exists under the
  // temporary home, so success shows that HOME was used for the lookup.
  h.private_key_path = "~/.ssh/id_ed25519";
  EXPECT_EQ(answer(test_connection(m.manager, h)), "\"连接成功\"");
  ::setenv("HOME", old_home.c_str(), 1);
}

TEST(SshConnect, UnreachableHostFailsBeforeTheKeyPathIsLookedAt) {
  TestManager m;
  TestSshd sshd;
  auto h = sshd.key_host("pkt_key", "id_ed25519");
  // Without a key path a reachable server leads to 未指定密钥路径, as the authentication table shows.
  // Getting the connection failure instead proves that the network comes first.
  h.private_key_path.reset();
  h.port = testing::free_port();
  // The second connect in the message runs only if the expectation fails, since the macro
  // evaluates what is streamed into it just then.
  EXPECT_TRUE(answer(connect(m.manager, h)).starts_with("连接失败: ")) << answer(connect(m.manager, h));
}

TEST(SshConnect, SilentListenerTimesOut) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port stays zero, so the kernel picks a free one at bind, and getsockname below reads it
  // back for the client.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The kernel completes the TCP handshake for queued connections without an accept, so the client
  // gets past connecting and the wait for the banner is what runs out.
  ASSERT_EQ(::listen(fd, 8), 0);  // never accepts, never sends a banner
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  auto timeouts = testing::short_timeouts();
  timeouts.connect = std::chrono::milliseconds(800);
  TestManager m(timeouts);
  SshHost h;
  h.id = "x";
  h.host = "127.0.0.1";
  h.port = ntohs(a.sin_port);
  h.username = "nobody";
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(answer(connect(m.manager, h)), "连接失败: 连接超时");
  // Five seconds is far above the 800 ms limit, so a loaded machine does not fail the test, yet a
  // connect that ignored the limit would.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ::close(fd);
}

TEST(SshConnect, SessionTableAndDisconnectMessage) {
  TestSshd sshd;
  TestManager m;
  // The host is saved first so that the status list below has a row for it; connecting alone is
  // not what this test relies on.
  ASSERT_TRUE(m.manager.save_host(sshd.password_host("a")));
  EXPECT_EQ(answer(connect(m.manager, sshd.password_host("a"))), "null");
  // The test uses the id of the live session on purpose: it must open and close a connection of
  // its own and not replace that session in the table.
  EXPECT_EQ(answer(test_connection(m.manager, sshd.password_host("a"))), "\"连接成功\"");
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "echo still here")),
            "\"still here\"");  // testing left it alone
  EXPECT_EQ(answer(all_status(m.manager)),
            R"([{"id":"a","connected":true,"last_seen":null,"last_error":null,"system_info":null}])");

  // A failed reconnect leaves the id without a session.
  auto wrong = sshd.password_host("a");
  // Only the password differs, so the reconnect reaches the server and fails at authentication,
  // after a working session already existed under the same id.
  wrong.password = "nope";
  EXPECT_EQ(answer(connect(m.manager, wrong)), "认证失败");
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "未连接到该主机");

  EXPECT_EQ(answer(connect(m.manager, sshd.password_host("a"))), "null");
  EXPECT_EQ(answer(disconnect(m.manager, "a")), "null");
  // Disconnecting an id without a session is a success too, so a caller need not know whether the
  // session was still there.
  EXPECT_EQ(answer(disconnect(m.manager, "a")), "null");
  // The log line carries the reason code and text of the client's disconnect message; 11 is the
  // SSH protocol's code for a disconnect by the application. A socket that was simply dropped
  // would not leave it.
  EXPECT_TRUE(sshd.log_shows(":11: Bye Bye")) << sshd.log();
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "未连接到该主机");

  // Deleting a host closes its session too.
  EXPECT_EQ(answer(connect(m.manager, sshd.password_host("a"))), "null");
  EXPECT_EQ(answer(delete_host(m.manager, "a")), "null");
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "未连接到该主机");
}

// A session whose reader cannot be woken would never look at a command started
// on it while idle, nor at its deadline: without that descriptor the connect
// fails and the host has no session.
TEST(SshConnect, ASessionItsCommandsCannotWakeIsRefused) {
  TestSshd sshd;
  TestManager m;
  std::string connected;
  // A seccomp filter cannot be removed once installed, so it is put on a short-lived thread and
  // goes away with it. Joining at once also makes it valid to read the answer afterwards.
  std::thread([&] {
    // eventfd answers as at the limit of open files, on this thread alone.
    connected = pelkin::testing::seccomp::refuse(SYS_eventfd2, EMFILE)
                    ? answer(connect(m.manager, sshd.password_host("a")))
                    : "no seccomp filter";
  }).join();
  EXPECT_EQ(connected, "连接失败: 无法创建会话的唤醒描述符: Too many open files");
  // This runs on the main thread, where eventfd works again, so the missing session comes from the
  // refused connect and not from the filter.
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "未连接到该主机");
}

// A session whose reader cannot start ends its connection and says why.
TEST(SshConnect, ASessionWhoseReaderCannotStartEndsItsConnection) {
  TestSshd sshd;
  TestManager m;
  std::string connected;
  std::thread([&] {
    // Threads cannot be made, on this thread alone, as at the system's limit.
    namespace sc = pelkin::testing::seccomp;
    // Both calls are refused because C libraries differ in which one they use to start a thread.
    // The connect runs on the filtered thread itself, so the attempt to start a reader fails with
    // EAGAIN.
    connected = sc::install({sc::when(SYS_clone3), sc::fail_with(EAGAIN), sc::when(SYS_clone), sc::fail_with(EAGAIN)})
                    ? answer(connect(m.manager, sshd.password_host("a")))
                    : "no seccomp filter";
  }).join();
  EXPECT_EQ(connected, "连接失败: 无法启动会话的读取线程: Resource temporarily unavailable");
  // By this point the login had succeeded, so the connection has to be ended properly: the server
  // must see the disconnect message.
  EXPECT_TRUE(sshd.log_shows(":11: Bye Bye")) << sshd.log();
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "未连接到该主机");
}

TEST(SshConnect, ConcurrentConnectsLeaveOneSession) {
  TestSshd sshd;
  TestManager m;
  std::vector<std::future<Outcome>> calls;
  for (int i = 0; i < 4; ++i)
    calls.push_back(std::async(std::launch::async, [&] { return connect(m.manager, sshd.password_host("a")); }));
  // The callers that lose the race get a success as well; their sessions are replaced, not
  // reported as failed.
  for (auto& c : calls) EXPECT_EQ(answer(c.get()), "null");
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "echo one")), "\"one\"");
  // Three sessions were closed with a disconnect message, and one is open.
  EXPECT_TRUE(sshd.log_shows(":11: Bye Bye", 3));
  // Four connects less the one session kept makes three goodbyes. The line above establishes that
  // three have arrived, and the exact count then rules out a fourth, which would mean the last
  // session was closed too.
  EXPECT_EQ(sshd.log_count(":11: Bye Bye"), 3u);
}

TEST(SshHostKey, FirstKeyIsRecordedAndAChangedOneRefusedBeforeAuthentication) {
  TestSshd sshd;
  TestManager m;
  EXPECT_EQ(answer(test_connection(m.manager, sshd.password_host())), "\"连接成功\"");
  // The file as written at first contact is the yardstick for the rest of the test: refusals must
  // leave it the same byte for byte.
  auto recorded = testing::read_text(m.data.path() / "ssh_known_hosts.json");
  EXPECT_NE(recorded.find("ssh-ed25519"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(m.data.path() / "ssh_known_hosts.json").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(answer(test_connection(m.manager, sshd.password_host())), "\"连接成功\"");

  // One replacement has the recorded key type with another key, the other a different type
  // altogether. Both must be refused, or a server could pass as new by offering another type.
  for (const char* other_key : {"host2_ed25519", "host_ecdsa"}) {
    sshd.restart(other_key);
    std::string got = answer(connect(m.manager, sshd.password_host()));
    EXPECT_TRUE(got.starts_with("连接失败: ")) << other_key << ": " << got;
    // Waiting for the end of the connection has to come before the next check, since a request
    // that was merely late would otherwise look like one never sent.
    EXPECT_TRUE(sshd.log_shows("debug1: do_cleanup")) << sshd.log();  // the connection has ended
    EXPECT_EQ(sshd.log().find("userauth-request"), std::string::npos) << other_key;
    EXPECT_EQ(testing::read_text(m.data.path() / "ssh_known_hosts.json"), recorded);
  }
  // With the recorded key back, the same manager connects again, so the refusals left no lasting
  // mark against the host.
  sshd.restart("host_ed25519");
  EXPECT_EQ(answer(connect(m.manager, sshd.password_host())), "null");
}

TEST(SshHostKey, ConcurrentFirstConnectionsRecordOneKey) {
  TestSshd sshd;
  TestManager m;
  std::vector<std::future<Outcome>> calls;
  for (int i = 0; i < 4; ++i)
    calls.push_back(std::async(std::launch::async, [&] { return test_connection(m.manager, sshd.password_host()); }));
  for (auto& c : calls) EXPECT_EQ(answer(c.get()), "\"连接成功\"");
  auto entries = Json::parse(testing::read_text(m.data.path() / "ssh_known_hosts.json"));
  // Without a lock around looking up and recording, several first contacts could each find no
  // entry and each add one.
  EXPECT_EQ(entries.size(), 1u);
}

TEST(SshHostKey, OneEntryPerNormalisedHostAndPort) {
  TempDir dir;
  KnownHosts known(dir.path() / "ssh_known_hosts.json");
  const HostKey key{"ssh-ed25519", "AAAAone", "SHA256:one"};
  const HostKey changed{"ssh-ed25519", "AAAAtwo", "SHA256:two"};
  // The first check of an unknown host records its key and succeeds; the later checks are measured
  // against this entry.
  ASSERT_TRUE(known.check("Example.com", 22, key));
  for (const char* spelling : {"Example.com", "example.com.", "EXAMPLE.COM", "example.com"}) {
    EXPECT_TRUE(known.check(spelling, 22, key)) << spelling;
    auto refused = known.check(spelling, 22, changed);
    EXPECT_FALSE(refused) << spelling;
    // The error may be read only when there is one, so a check that wrongly succeeds fails the
    // expectation above without reading an absent error.
    if (!refused) {
      EXPECT_TRUE(refused.error().starts_with("服务器的主机密钥与记录不符（收到 ssh-ed25519 SHA256:two）"));
    }
  }
  EXPECT_TRUE(known.check("example.com", 2222, changed));  // another port is another server
  auto entries = Json::parse(testing::read_text(dir.path() / "ssh_known_hosts.json"));
  // Five accepted checks and four refusals on port 22 share one entry, and port 2222 adds the
  // second.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["host"], "example.com");
}

TEST(SshHostKey, SpellingsOfOneServerMeetItsOneEntry) {
  TestSshd sshd;
  TestManager m;
  // Goes to the same server under another spelling of its name, so only the name differs between
  // the calls.
  auto as = [&](const char* spelling, const char* id = "h1") {
    auto h = sshd.password_host(id);
    h.host = spelling;
    return h;
  };
  const auto file = m.data.path() / "ssh_known_hosts.json";
  EXPECT_EQ(answer(test_connection(m.manager, as("LocalHost"))), "\"连接成功\"");
  const std::string recorded = testing::read_text(file);
  for (const char* spelling : {"localhost", "LOCALHOST", "LocalHost"})
    EXPECT_EQ(answer(test_connection(m.manager, as(spelling))), "\"连接成功\"") << spelling;
  EXPECT_EQ(Json::parse(recorded).size(), 1u);
  EXPECT_EQ(Json::parse(recorded)[0]["host"], "localhost");

  sshd.restart("host2_ed25519");
  for (const char* spelling : {"localhost", "LOCALHOST"}) {
    std::string got = answer(connect(m.manager, as(spelling)));
    EXPECT_TRUE(got.starts_with("连接失败: 服务器的主机密钥与记录不符")) << spelling << ": " << got;
  }
  EXPECT_EQ(testing::read_text(file), recorded);

  // An entry written under another spelling before entries were normalised still holds.
  std::istringstream pub(testing::read_text(sshd.dir() / "host2_ed25519.pub"));
  // A public key line holds the type, the base64 key and perhaps a comment, separated by blanks,
  // so two reads take just the first two.
  std::string type, blob;
  pub >> type >> blob;
  Json old = Json::array({Json{{"host", "LocalHost."}, {"port", sshd.port()}, {"type", type}, {"key", blob}}});
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // connect. The running manager must then take the entry from the file; the key it recorded
  // earlier would refuse this server.
  std::ofstream(file) << old.dump(2);
  EXPECT_EQ(answer(connect(m.manager, as("localhost"))), "null");
  EXPECT_EQ(Json::parse(testing::read_text(file)), old);  // met, not recorded again
  sshd.restart("host_ed25519");
  std::string got = answer(connect(m.manager, as("LOCALHOST")));
  EXPECT_TRUE(got.starts_with("连接失败: 服务器的主机密钥与记录不符")) << got;
}

TEST(SshHostAddress, UserPartsWhiteSpaceAndControlCharactersAreRefusedOnSaveAndConnect) {
  TestSshd sshd;
  TestManager m;
  const std::string refusal = "主机地址不能包含 @、空白或控制字符";
  // The literal with \x01 is split because a hex escape would swallow the digits after it. The
  // last two hold U+0085 and U+3000, which take several bytes in UTF-8, so a test of single ASCII
  // bytes would miss them.
  for (const char* address : {"pkt_pw@127.0.0.1", "a b", "127.0.0.1 ", "\t127.0.0.1", "127.0.0.1\n",
                              "127.0.\x01"
                              "0.1",
                              "127.0.0.1\x7f", "127.0.0.1\u0085", "127.0.0.1\u3000"}) {
    // Apart from the address this host is valid, so the refusal can come from nothing else.
    auto h = sshd.password_host("bad");
    h.host = address;
    EXPECT_EQ(answer(save_host(m.manager, h)), refusal) << address;
    EXPECT_EQ(answer(connect(m.manager, h)), refusal) << address;
    EXPECT_EQ(answer(test_connection(m.manager, h)), refusal) << address;
  }
  EXPECT_EQ(answer(list_hosts(m.manager)), "[]");
  EXPECT_EQ(answer(all_status(m.manager)), "[]");
  EXPECT_EQ(sshd.log().find("Connection from"), std::string::npos) << "nothing reached the server";
  EXPECT_FALSE(std::filesystem::exists(m.data.path() / "ssh_known_hosts.json"));
  // What stays allowed: names, addresses and international names.
  for (const char* address : {"127.0.0.1", "localhost"}) {
    auto h = sshd.password_host("good");
    h.host = address;
    EXPECT_EQ(answer(save_host(m.manager, h)), "null") << address;
  }
  auto h = sshd.password_host("idn");
  // An international name is only saved and not connected to, as the rule under test is about
  // characters and needs no lookup.
  h.host = "例子.测试";
  EXPECT_EQ(answer(save_host(m.manager, h)), "null");
}

}  // namespace
}  // namespace pelkin::ssh
