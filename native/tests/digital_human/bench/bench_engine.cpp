// Figures for the engine commands: dispatcher latency of dh_list_models with
// the connections it opens, and quick commands while 100 pipeline pollers run.
// Prints figures only; it never fails on time.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "digital_human/engine_fixture.h"

using namespace pelkin;
using namespace pelkin::testing;

namespace {

struct Figures {
  double mean_us, p50_us, p99_us;
};

Figures figures(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
  return {std::accumulate(us.begin(), us.end(), 0.0) / double(us.size()), at(0.5), at(0.99)};
}

double time_call(TestApp& t, const std::string& name) {
  auto start = std::chrono::steady_clock::now();
  auto r = call(t, name);
  if (!r) std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r.error().c_str());
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

std::vector<double> time_calls(TestApp& t, const std::string& name, int n) {
  std::vector<double> us;
  for (int i = 0; i < n; ++i) us.push_back(time_call(t, name));
  return us;
}

// Calls one after another for `window`: the pollers ask once a second, so a
// window of whole seconds samples their bursts as often as the quiet between.
std::vector<double> time_calls_for(TestApp& t, const std::string& name, std::chrono::seconds window) {
  std::vector<double> us;
  for (auto end = std::chrono::steady_clock::now() + window; std::chrono::steady_clock::now() < end;)
    us.push_back(time_call(t, name));
  return us;
}

int open_sockets() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (dirent* e = d ? ::readdir(d) : nullptr) {
    char target[64] = {};
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string_view(target).starts_with("socket:")) ++n;
  }
  if (d) ::closedir(d);
  return n;
}

constexpr std::chrono::seconds kWindow{3};

// The p99 of dh_health_check.
double quick_commands(TestApp& t, const char* label) {
  double health_p99 = 0;
  for (const char* name : {"app_info", "dh_health_check"}) {
    auto f = figures(time_calls_for(t, name, kWindow));
    std::printf("  %-14s %-16s p50 %8.1f us   p99 %8.1f us\n", label, name, f.p50_us, f.p99_us);
    health_p99 = f.p99_us;
  }
  std::printf("  %-14s workers %zu   open sockets %d\n", label, t.runtime.worker_count(), open_sockets());
  return health_p99;
}

}  // namespace

int main() {
  HeldEngine held;
  TestApp t;
  t.states.manage(held.service);

  // 1. dh_list_models through the dispatcher.
  const int n = 2000;
  (void)time_calls(t, "dh_list_models", 50);  // warm up
  int before = held.control.stats()["connections"].get<int>();
  auto list = figures(time_calls(t, "dh_list_models", n));
  int opened = held.control.stats()["connections"].get<int>() - before;
  std::printf("dh_list_models through the dispatcher, %d calls\n", n);
  std::printf("  mean %.1f us   p99 %.1f us   connections opened per 1000 requests: %.1f\n", list.mean_us, list.p99_us,
              1000.0 * opened / n);

  // 2. Quick commands with no pollers, then with 100 pipeline pollers running.
  held.control.script("/pipeline/status", Json::parse(R"([{"json":{"status":"running","global_progress":1}}])"));
  std::printf("quick commands, 100 pipeline pollers (1 status request per second each), each command for %lld s\n",
              static_cast<long long>(kWindow.count()));
  double alone = quick_commands(t, "no pollers");
  const Json request = {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}};
  for (int i = 0; i < 100; ++i)
    if (!call(t, "dh_pipeline_run", request)) std::fprintf(stderr, "dh_pipeline_run failed\n");
  std::this_thread::sleep_for(3s);
  int polls_before = held.control.stats()["requests"].get<int>();
  double beside = quick_commands(t, "100 pollers");
  std::this_thread::sleep_for(2s);
  int polls = held.control.stats()["requests"].get<int>() - polls_before;
  std::printf("  engine requests while measuring and 2 s after: %d; connections in total: %d\n", polls,
              held.control.stats()["connections"].get<int>());
  std::printf("dh_health_check p99: 100 pollers %.1f us, none %.1f us, ratio %.2f\n", beside, alone, beside / alone);
  std::fflush(stdout);
  // The pollers would run for an hour: end the process without waiting for them.
  std::_Exit(0);
}
