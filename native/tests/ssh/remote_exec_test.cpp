#include "ssh/remote_exec.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "manager_fixture.h"
#include "ssh/commands.h"
#include "ssh/utf8_text.h"

namespace pelkin::ssh {
namespace {

using testing::TestManager;
using testing::TestSshd;

std::string answer(const Outcome& o) { return o ? o->get<std::string>() : "error: " + o.error(); }

TEST(SshOutputText, DecodesOnceAndTrimsUnicodeWhiteSpace) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"中文", "中文"},
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},
      {"\xe4\xb8", "\uFFFD"},                  // a cut-off sequence is one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogates are not UTF-8
      {"\xf0\x9f\x98\x80!", "\U0001F600!"},
      {"\xc0\xaf", "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(trim_white_space(" \t\n\u3000 text \u00a0\r\n"), "text");
  EXPECT_EQ(trim_white_space("\n \u2028"), "");
}

// What "seq 1 N" prints, told without printing it all.
void expect_lines(const std::string& output, int n) {
  std::string all;
  for (int i = 1; i <= n; ++i) all += (i > 1 ? "\n" : "") + std::to_string(i);
  EXPECT_TRUE(output == all) << output.size() << " of " << all.size() << " bytes, ending \""
                             << output.substr(output.size() - std::min<std::size_t>(output.size(), 40)) << '"';
}

class SshExec : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(to_text(*connect(m.manager, sshd.password_host("a"))), "null"); }
  std::string run(const std::string& command) { return answer(testing::exec_and_wait(m.manager, "a", command)); }
  TestSshd sshd;
  TestManager m;
};

// Commands that wait for a file the test makes, then print many packets of output.
class Gate {
 public:
  Gate() { std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755)); }
  std::string command() const {
    return "while [ ! -e " + (dir_.path() / "open").string() + " ]; do sleep 0.05; done; seq 1 20000";
  }
  // Opens the gate: each command then answers with its whole output.
  void open_for(std::vector<std::future<std::string>>& running) const {
    std::ofstream(dir_.path() / "open").put('\n');
    for (auto& r : running) {
      ASSERT_EQ(r.wait_for(std::chrono::seconds(20)), std::future_status::ready);
      expect_lines(r.get(), 20000);
    }
  }

 private:
  testing::TempDir dir_;
};

constexpr const char* started_command = "Starting session: command for pkt_pw";

TEST_F(SshExec, OutputInArrivalOrderTrimmedAndExitStatusIgnored) {
  EXPECT_EQ(run("echo one; sleep 0.2; echo two >&2; sleep 0.2; echo three"), "one\ntwo\nthree");
  EXPECT_EQ(run("true"), "");
  EXPECT_EQ(run("printf '  \\n\\t '"), "");
  EXPECT_EQ(run("ls /does-not-exist; exit 3"), "ls: cannot access '/does-not-exist': No such file or directory");
  // A character split between two packets arrives whole.
  EXPECT_EQ(run("printf '\\344\\270'; sleep 0.3; printf '\\255'"), "中");
}

// The server reports the exit before the output its window held back.
TEST_F(SshExec, OutputPastTheServersWindowArrivesWhole) { expect_lines(run("seq 1 200000"), 200000); }

TEST_F(SshExec, OutputBeyondTheCapIsCut) {
  auto started = std::chrono::steady_clock::now();
  std::string out = run("head -c 12000000 /dev/zero | tr '\\0' x; sleep 20");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_EQ(out.size(), 8u * 1024 * 1024 + 1 + std::string(output_cut_note).size());
  EXPECT_TRUE(out.ends_with(std::string("x\n") + output_cut_note));
  EXPECT_EQ(run("echo after"), "after");  // the session goes on
}

TEST_F(SshExec, DisconnectEndsALongCommandWithWhatCame) {
  auto long_one = std::async(std::launch::async, [&] { return run("echo started; sleep 30"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(to_text(*disconnect(m.manager, "a")), "null");
  ASSERT_EQ(long_one.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_EQ(long_one.get(), "started");
}

TEST_F(SshExec, ShortCommandsRunBesideALongOne) {
  // The short ones must all be answered while the long one still runs; its length leaves a
  // loaded machine a wide margin.
  auto long_one = std::async(std::launch::async, [&] { return run("sleep 6; echo slow"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(run("echo " + std::to_string(i)), std::to_string(i));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(long_one.wait_for(std::chrono::seconds(15)), std::future_status::ready);
  EXPECT_EQ(long_one.get(), "slow");
}

// A refused channel was once closed as though it were open: its end went to the
// server's first channel, which lost its output, and the server then dropped the connection.
TEST_F(SshExec, AtTheServersSessionLimitTheNextCommandIsRefusedAndTheOthersGoOn) {
  Gate gate;
  std::vector<std::future<std::string>> running;
  for (int i = 0; i < 10; ++i) running.push_back(std::async(std::launch::async, [&] { return run(gate.command()); }));
  ASSERT_TRUE(sshd.log_shows(started_command, 10, std::chrono::seconds(20)));

  std::string refused = run("echo eleventh");
  EXPECT_TRUE(refused.starts_with("error: 打开通道失败: Channel opening failure")) << refused;
  gate.open_for(running);
  EXPECT_EQ(run("echo still connected"), "still connected");
}

// A channel whose opening outlived its bound is answered at once, and kept until the
// server confirms it: closing it before would end the running command's channel instead.
TEST(SshExecBounds, AnOpeningPastItsBoundLeavesTheRunningCommandAlone) {
  TestSshd sshd;
  auto timeouts = testing::short_timeouts();
  timeouts.request = std::chrono::seconds(1);
  TestManager m(timeouts);
  ASSERT_EQ(to_text(*connect(m.manager, sshd.password_host("a"))), "null");
  auto run = [&](const std::string& command) { return answer(testing::exec_and_wait(m.manager, "a", command)); };
  Gate gate;
  std::vector<std::future<std::string>> running;
  running.push_back(std::async(std::launch::async, [&] { return run(gate.command()); }));
  ASSERT_TRUE(sshd.log_shows(started_command));

  sshd.signal_connections(SIGSTOP);
  std::string late = run("echo late");
  sshd.signal_connections(SIGCONT);
  EXPECT_EQ(late, "error: 打开通道失败: 等待服务器响应超时");
  // The late channel is opened on the server and closed again.
  EXPECT_TRUE(sshd.log_shows("channel 1: free: server-session")) << sshd.log();
  gate.open_for(running);
  EXPECT_EQ(run("echo after"), "after");
}

TEST(SshKeepAlive, AnIdleSessionToALiveServerStaysOpen) {
  TestSshd sshd;
  auto timeouts = testing::short_timeouts();
  timeouts.keep_alive_interval = std::chrono::milliseconds(200);
  timeouts.keep_alive_max = 3;
  TestManager m(timeouts);
  ASSERT_EQ(to_text(*connect(m.manager, sshd.password_host("a"))), "null");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "echo alive")), "alive");
  EXPECT_NE(sshd.log().find("rtype keepalive@openssh.com want_reply 1"), std::string::npos);
}

TEST(SshKeepAlive, ASilentServerEndsTheSessionAndItsWaits) {
  TestSshd sshd;
  auto timeouts = testing::short_timeouts();
  timeouts.keep_alive_interval = std::chrono::milliseconds(300);
  timeouts.keep_alive_max = 2;
  TestManager m(timeouts);
  ASSERT_EQ(to_text(*connect(m.manager, sshd.password_host("a"))), "null");
  auto long_one = std::async(std::launch::async,
                             [&] { return answer(testing::exec_and_wait(m.manager, "a", "echo up; sleep 60")); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sshd.signal_connections(SIGSTOP);
  bool ended = long_one.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  sshd.signal_connections(SIGCONT);
  ASSERT_TRUE(ended);
  EXPECT_EQ(long_one.get(), "error: 执行命令失败: 连接已断开");
  // The dead session is dropped from the table.
  EXPECT_EQ(answer(testing::exec_and_wait(m.manager, "a", "true")), "error: 未连接到该主机");
  EXPECT_EQ(system_info(m.manager, "a").error(), "未连接到该主机");
}

TEST_F(SshExec, AConnectionLostMidCommandFailsAndDropsTheSession) {
  ASSERT_TRUE(m.manager.save_host(sshd.password_host("a")));
  const std::string status = R"([{"id":"a","connected":%s,"last_seen":null,"last_error":null,"system_info":null}])";
  auto with = [&](const char* connected) {
    std::string s = status;
    return s.replace(s.find("%s"), 2, connected);
  };
  EXPECT_EQ(to_text(*all_status(m.manager)), with("true"));
  auto long_one = std::async(std::launch::async, [&] { return run("echo partial; sleep 30"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  sshd.signal_connections(SIGKILL);  // the server's session process dies mid-command
  ASSERT_EQ(long_one.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(long_one.get(), "error: 执行命令失败: 连接已断开") << "not a success with the partial output";
  EXPECT_EQ(to_text(*all_status(m.manager)), with("false"));
  EXPECT_EQ(run("true"), "error: 未连接到该主机");
  EXPECT_EQ(system_info(m.manager, "a").error(), "未连接到该主机");
}

}  // namespace
}  // namespace pelkin::ssh
