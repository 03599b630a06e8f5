/*
 * Checks how the host metrics are gathered: first the command lines and the parsers on literal
 * text, then whole rounds against a live sshd. The live tests connect a manager, ask for the
 * system info and compare the record with a full expected one. A session must be connected before
 * a round; a round that loses its connection still answers, and only the next one fails.
 */
#include "ssh/metrics.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "manager_fixture.h"
#include "ssh/commands.h"

namespace pelkin::ssh {
namespace {

using testing::TestManager;
using testing::TestSshd;

TEST(SshMetricLines, AreTheFixedCommandLinesByteForByte) {
  std::string expected = testing::read_text(testing::fixtures_dir() / "metric_lines.txt");
  std::string lines;
  for (auto line : metric_command_lines) lines += std::string(line) + "\n";
  EXPECT_EQ(lines, expected);
  // Pins one line's length in the test itself, so a changed line fails here even if the fixture
  // text was changed with it.
  EXPECT_EQ(metric_command_lines[1].size(), 78u);
}

TEST(SshMetricParsing, NumbersFieldsAndDefaults) {
  // Folds the three numbers into one string; std::to_string prints six decimals, so 250 of 1000
  // reads 25.000000.
  auto free_line = [](const char* line) {
    auto f = parse_free_line(line);
    return std::to_string(f.total) + " " + std::to_string(f.used) + " " + std::to_string(f.percent);
  };
  EXPECT_EQ(free_line("Mem: 1000 250 750"), "1000 250 25.000000");
  // A zero total gives 0 percent instead of a division by zero.
  EXPECT_EQ(free_line("Mem: 0 250"), "0 250 0.000000");
  // With the used field absent the total is dropped too, while an unreadable total, as in the next
  // case, becomes 0 and leaves used at 250.
  EXPECT_EQ(free_line("Mem: 1000"), "0 0 0.000000");
  EXPECT_EQ(free_line("Mem: x 250"), "0 250 0.000000");
  // Fields split on any white space; more used than total is not capped.
  EXPECT_EQ(free_line(" 0\n\n7\n\r8"), "7 8 114.285714");

  // The whole text must be a number that fits: 4294967295 is the largest 32-bit value, and one
  // more gives no value rather than wrapping to 0.
  struct U32 {
    const char* text;
    std::optional<std::uint32_t> value;
  } unsigned_cases[] = {{"8", 8},           {"+8", 8},  {"4294967295", 4294967295u},
                        {"4294967296", {}}, {"-1", {}}, {"+", {}},
                        {"", {}},           {"8 ", {}}, {"0x10", {}},
                        {"007", 7}};
  for (const auto& c : unsigned_cases) EXPECT_EQ(read_unsigned<std::uint32_t>(c.text), c.value) << c.text;
  struct F64 {
    const char* text;
    std::optional<double> value;
  } decimal_cases[] = {{"12.5", 12.5}, {"-1e2", -100}, {"+.5", 0.5}, {"3.", 3},  {".", {}},
                       {"inf", {}},    {"nan", {}},    {"1,5", {}},  {"1e", {}}, {"", {}}};
  for (const auto& c : decimal_cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;

  std::array<std::string, 15> outputs{};
  // One load figure fills the first slot and the other two stay 0.0.
  outputs[11] = "0.52";
  // Eight counters after the name are not enough for this line to count: network_rx stays 0, not
  // 1.
  outputs[12] = "eth0: 1 2 3 4 5 6 7 8";
  auto info = parse_system_info(outputs);
  EXPECT_EQ(info.to_json()["load_avg"].dump(), "[0.52,0.0,0.0]");
  EXPECT_EQ(info.network_rx, 0u);
  EXPECT_EQ(info.cpu_cores, 1u);
}

// Compared as text in the first fixture set, so key order and number form matter: 2000000000 of
// 8000000000 must print as 25.0.
constexpr const char* typical_record =
    R"j({"hostname":"web-01","os":"Debian GNU/Linux 12 (bookworm)","kernel":"6.1.0-18-amd64",)j"
    R"j("uptime":"3 days, 4 hours, 5 minutes","cpu_model":"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz",)j"
    R"j("cpu_cores":8,"cpu_usage":12.5,"mem_total":8000000000,"mem_used":2000000000,"mem_usage":25.0,)j"
    R"j("disk_total":50000000000,"disk_used":21000000000,"disk_usage":42.0,"swap_total":1073741824,)j"
    R"j("swap_used":53687091,"load_avg":[0.52,0.58,0.59],"network_rx":123456789,"network_tx":987654321,)j"
    R"j("processes":143,"ip_address":"10.0.0.5","arch":"x86_64"})j";

// What a round yields when no output is usable; cpu_cores is the one number that falls back to 1
// instead of 0.
constexpr const char* default_record =
    R"j({"hostname":"","os":"","kernel":"","uptime":"","cpu_model":"","cpu_cores":1,"cpu_usage":0.0,)j"
    R"j("mem_total":0,"mem_used":0,"mem_usage":0.0,"disk_total":0,"disk_used":0,"disk_usage":0.0,)j"
    R"j("swap_total":0,"swap_used":0,"load_avg":[0.0,0.0,0.0],"network_rx":0,"network_tx":0,"processes":0,)j"
    R"j("ip_address":"","arch":""})j";

// The user name doubles as the host id, so several users can be connected in one manager without
// replacing each other. A failed round returns its error text, which then shows up in the
// comparison.
std::string metrics_of(TestSshd& sshd, TestManager& m, const char* user) {
  EXPECT_EQ(to_text(*connect(m.manager, sshd.key_host(user, "id_ed25519", user))), "null");
  auto info = system_info(m.manager, user);
  return info ? to_text(*info) : info.error();
}

TEST(SshSystemInfo, FixtureSets) {
  TestSshd sshd;
  TestManager m;
  EXPECT_EQ(metrics_of(sshd, m, "pkt_metrics"), typical_record);

  Json garbage = Json::parse(metrics_of(sshd, m, "pkt_garbage"));
  Json expected = Json::parse(default_record);
  expected["hostname"] = "";
  expected["kernel"] = "";
  // Fields that can still be read survive among the defaults: the swap total and the first load
  // figure.
  expected["swap_total"] = 10;
  expected["load_avg"] = {0.5, 0.0, 0.0};
  EXPECT_EQ(garbage, expected);

  // The two lines that outlast the per-command time-out take their defaults; the bound only
  // guards against a round that waits for ever.
  auto started = std::chrono::steady_clock::now();
  Json slow = Json::parse(metrics_of(sshd, m, "pkt_slow"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  expected = Json::parse(typical_record);
  expected["cpu_usage"] = 0.0;
  // These three fields share one command's output, so they fall back together.
  expected["mem_total"] = 0, expected["mem_used"] = 0, expected["mem_usage"] = 0.0;
  EXPECT_EQ(slow, expected);
}

TEST(SshSystemInfo, NotConnectedFailsAndADroppedConnectionGivesDefaults) {
  TestManager m;
  EXPECT_EQ(system_info(m.manager, "none").error(), "未连接到该主机");
  TestSshd sshd;
  auto h = sshd.key_host("pkt_metrics", "id_ed25519", "a");
  // Connecting alone is enough for a round, but the status list checked below needs a saved host.
  ASSERT_TRUE(m.manager.save_host(h));
  ASSERT_EQ(to_text(*connect(m.manager, h)), "null");
  sshd.signal_connections(SIGKILL);
  // Gives the client's side time to see the loss before the round starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(to_text(*system_info(m.manager, "a")), default_record);
  // The round found the connection lost: the host is offline from then on.
  EXPECT_EQ(to_text(*all_status(m.manager)),
            R"([{"id":"a","connected":false,"last_seen":null,"last_error":null,"system_info":null}])");
  EXPECT_EQ(system_info(m.manager, "a").error(), "未连接到该主机");
}

}  // namespace
}  // namespace pelkin::ssh
