// Figures for the SSH manager against a local OpenSSH server: one metrics
// round on one session, and 20 connected hosts polled at once. Prints, never fails on time.
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "ssh/commands.h"
#include "ssh/manager_fixture.h"
#include "support/bench_figures.h"

using namespace pelkin;
using namespace pelkin::ssh;
using pelkin::bench::ms_since;
using pelkin::bench::print_figures;
using Stopwatch = std::chrono::steady_clock;

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::TestSshd sshd;
  testing::TestManager m(SshTimeouts{});

  auto start = Stopwatch::now();
  if (auto r = connect(m.manager, sshd.key_host("pkt_metrics", "id_ed25519", "one")); !r) {
    std::fprintf(stderr, "connect failed: %s\n", r.error().c_str());
    return 1;
  }
  std::printf("%-44s %8.1f ms\n", "connect + authenticate (ed25519)", ms_since(start));

  std::vector<double> rounds;
  for (int i = 0; i < 10; ++i) {
    start = Stopwatch::now();
    (void)system_info(m.manager, "one");
    rounds.push_back(ms_since(start));
  }
  print_figures("ssh_system_info, one host", rounds);

  std::vector<double> execs;
  for (int i = 0; i < 20; ++i) {
    start = Stopwatch::now();
    (void)exec(m.manager, "one", "hostname");
    execs.push_back(ms_since(start));
  }
  print_figures("ssh_exec of one short command", execs);

  constexpr int hosts = 20;
  start = Stopwatch::now();
  std::vector<std::future<Outcome>> calls;
  for (int i = 0; i < hosts; ++i)
    calls.push_back(std::async(std::launch::async, [&, i] {
      return connect(m.manager, sshd.key_host("pkt_metrics", "id_ed25519", "h" + std::to_string(i)));
    }));
  for (auto& c : calls)
    if (auto r = c.get(); !r) std::fprintf(stderr, "connect failed: %s\n", r.error().c_str());
  std::printf("%-44s %8.1f ms\n", "20 connects at once", ms_since(start));

  std::vector<double> polls;
  for (int round = 0; round < 5; ++round) {
    start = Stopwatch::now();
    calls.clear();
    for (int i = 0; i < hosts; ++i)
      calls.push_back(
          std::async(std::launch::async, [&, i] { return system_info(m.manager, "h" + std::to_string(i)); }));
    for (auto& c : calls) (void)c.get();
    polls.push_back(ms_since(start));
  }
  print_figures("ssh_system_info, 20 hosts polled at once", polls);
  return 0;
}
