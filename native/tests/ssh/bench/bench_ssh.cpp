// Figures for the SSH manager against a local OpenSSH server: one metrics
// round on one session, and 20 connected hosts polled at once, each beside the
// OpenSSH client running the same fifteen commands over one multiplexed master
// per host. Rounds of the two alternate, so both see the same load. Prints,
// never fails on time.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>

#include "openssh_client.h"
#include "ssh/commands.h"
#include "ssh/manager_fixture.h"
#include "ssh/metrics.h"
#include "support/bench_figures.h"

using namespace pelkin;
using namespace pelkin::ssh;
using pelkin::bench::ms_since;
using pelkin::bench::print_figures;
using Stopwatch = std::chrono::steady_clock;

namespace {

constexpr int hosts = 20;

// The metric command lines one after another, as a metrics round runs them.
bool openssh_round(const testing::OpenSshMaster& master) {
  bool ok = true;
  for (auto line : metric_command_lines) ok = master.exec(std::string(line)).status == 0 && ok;
  return ok;
}

// Each call of `round(i)` for the hosts 0..n-1 on a thread of its own, all at once.
double at_once(int n, const std::function<void(int)>& round) {
  auto start = Stopwatch::now();
  std::vector<std::future<void>> calls;
  for (int i = 0; i < n; ++i) calls.push_back(std::async(std::launch::async, round, i));
  for (auto& c : calls) c.get();
  return ms_since(start);
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void print_ratio(const char* what, const std::vector<double>& pelkin, const std::vector<double>& openssh) {
  double p = median(pelkin), o = median(openssh);
  std::printf("%s: Pelkin %.1f ms, OpenSSH %.1f ms, ratio %.2f\n", what, p, o, p / o);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::TestSshd sshd;
  testing::TestManager m(SshTimeouts{});
  testing::TempDir openssh_dir;
  auto host = [&](const std::string& id) { return sshd.key_host("pkt_metrics", "id_ed25519", id); };

  auto start = Stopwatch::now();
  if (auto r = connect(m.manager, host("one")); !r) {
    std::fprintf(stderr, "connect failed: %s\n", r.error().c_str());
    return 1;
  }
  std::printf("%-44s %8.1f ms\n", "connect + authenticate (ed25519)", ms_since(start));

  testing::OpenSshMaster one_master(host("one"), openssh_dir.path());
  if (!one_master.ready()) {
    std::fprintf(stderr, "OpenSSH master failed: %s\n", one_master.failure().c_str());
    return 1;
  }
  if (!openssh_round(one_master)) std::fprintf(stderr, "an OpenSSH metric command failed\n");

  std::vector<double> rounds, openssh_rounds;
  for (int i = 0; i < 10; ++i) {
    start = Stopwatch::now();
    (void)system_info(m.manager, "one");
    rounds.push_back(ms_since(start));
    start = Stopwatch::now();
    (void)openssh_round(one_master);
    openssh_rounds.push_back(ms_since(start));
  }
  print_figures("ssh_system_info, one host", rounds);
  print_figures("OpenSSH client, the same 15 commands", openssh_rounds);

  std::vector<double> execs;
  for (int i = 0; i < 20; ++i) {
    start = Stopwatch::now();
    (void)testing::exec_and_wait(m.manager, "one", "hostname");
    execs.push_back(ms_since(start));
  }
  print_figures("ssh_exec of one short command", execs);

  double connects = at_once(hosts, [&](int i) {
    if (auto r = connect(m.manager, host("h" + std::to_string(i))); !r)
      std::fprintf(stderr, "connect failed: %s\n", r.error().c_str());
  });
  std::printf("%-44s %8.1f ms\n", "20 connects at once", connects);

  std::vector<std::unique_ptr<testing::OpenSshMaster>> masters(hosts);
  (void)at_once(hosts, [&](int i) {
    masters[i] = std::make_unique<testing::OpenSshMaster>(host("h" + std::to_string(i)), openssh_dir.path());
  });
  for (auto& master : masters)
    if (!master->ready()) std::fprintf(stderr, "OpenSSH master failed: %s\n", master->failure().c_str());

  std::vector<double> polls, openssh_polls;
  for (int round = 0; round < 5; ++round) {
    polls.push_back(at_once(hosts, [&](int i) { (void)system_info(m.manager, "h" + std::to_string(i)); }));
    openssh_polls.push_back(at_once(hosts, [&](int i) { (void)openssh_round(*masters[i]); }));
  }
  print_figures("ssh_system_info, 20 hosts polled at once", polls);
  print_figures("OpenSSH client, 20 hosts at once", openssh_polls);

  print_ratio("one host", rounds, openssh_rounds);
  print_ratio("20 hosts at once", polls, openssh_polls);
  return 0;
}
