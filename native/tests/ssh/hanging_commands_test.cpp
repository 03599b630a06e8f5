// Remote commands that never end, called as the page calls them: through the
// dispatcher, on the program's own workers.
#include <gtest/gtest.h>

#include <future>

#include "manager_fixture.h"
#include "ssh/commands.h"
#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin::ssh {
namespace {

using namespace std::chrono_literals;
using testing::TestSshd;

class Calls {
 public:
  explicit Calls(SshTimeouts timeouts) {
    app_.app.states.manage(std::make_shared<SshManager>(HostStore::load(data_.path() / "ssh_hosts.json"), timeouts));
  }

  std::shared_future<Outcome> start(const std::string& name, Json args) {
    auto answer = std::make_shared<std::promise<Outcome>>();
    std::shared_future<Outcome> future = answer->get_future().share();
    Reply reply([answer](Outcome o) { answer->set_value(std::move(o)); });
    EXPECT_TRUE(dispatch(pelkin::testing::program_commands(), app_.app,
                         Invocation{name, CommandArgs(name, std::move(args)), "main"}, reply))
        << name;
    return future;
  }

  // The answer, or "<no answer>" when none came within `bound` (a guard against a hang, not a speed target).
  std::string answer(const std::string& name, Json args, std::chrono::seconds bound = 30s) {
    return text_of(start(name, std::move(args)), bound);
  }

  static std::string text_of(const std::shared_future<Outcome>& f, std::chrono::seconds bound) {
    if (f.wait_for(bound) != std::future_status::ready) return "<no answer>";
    const Outcome& o = f.get();
    return o ? to_text(*o) : "error: " + o.error();
  }

 private:
  testing::TempDir data_;
  pelkin::testing::TestApp app_;
};

TEST(SshHangingCommands, HoldOnlyTheirOwnHostAndEndWhenItDisconnects) {
  TestSshd sshd(100);  // more channels on one connection than a stock server allows
  Calls calls(testing::short_timeouts());
  auto hanging_host = sshd.password_host("hang");
  auto other_host = sshd.key_host("pkt_metrics", "id_ed25519", "other");
  ASSERT_EQ(calls.answer("ssh_connect", Json{{"host", hanging_host.to_json()}}), "null");
  ASSERT_EQ(calls.answer("ssh_connect", Json{{"host", other_host.to_json()}}), "null");

  // One more than the SSH workers the program has: a follower, and a prompt that waits for input.
  constexpr int hanging_count = 65;
  std::vector<std::shared_future<Outcome>> hanging;
  for (int i = 0; i < hanging_count; ++i)
    hanging.push_back(calls.start(
        "ssh_exec", Json{{"hostId", "hang"}, {"command", i % 2 ? "tail -f /dev/null" : "read answer; echo never"}}));
  ASSERT_TRUE(sshd.log_shows("Starting session: command for pkt_pw", hanging_count, 30s));
  ASSERT_EQ(sshd.log_count("Starting session: command for pkt_pw"), std::size_t(hanging_count));

  // Another host's metrics, connect and test answer beside them.
  Json other = Json::parse(calls.answer("ssh_system_info", Json{{"hostId", "other"}}), nullptr, false);
  EXPECT_EQ(other.value("hostname", Json()), "web-01") << other;
  EXPECT_EQ(calls.answer("ssh_test_connection", Json{{"host", other_host.to_json()}}), "\"连接成功\"");
  EXPECT_EQ(calls.answer("ssh_connect", Json{{"host", sshd.password_host("third").to_json()}}), "null");
  EXPECT_EQ(calls.answer("ssh_exec", Json{{"hostId", "third"}, {"command", "echo third"}}), "\"third\"");

  // The hanging host's own round runs its commands beside the 65 channels, each within its bound.
  Json own = Json::parse(calls.answer("ssh_system_info", Json{{"hostId", "hang"}}), nullptr, false);
  EXPECT_NE(own.value("hostname", Json("")), "") << own;
  EXPECT_NE(own.value("kernel", Json("")), "") << own;

  for (const auto& h : hanging) EXPECT_EQ(Calls::text_of(h, 0s), "<no answer>");
  EXPECT_EQ(calls.answer("ssh_disconnect", Json{{"hostId", "hang"}}), "null");
  for (const auto& h : hanging) EXPECT_EQ(Calls::text_of(h, 10s), "\"\"");  // what came: nothing
  EXPECT_EQ(calls.answer("ssh_exec", Json{{"hostId", "hang"}, {"command", "true"}}), "error: 未连接到该主机");
}

}  // namespace
}  // namespace pelkin::ssh
