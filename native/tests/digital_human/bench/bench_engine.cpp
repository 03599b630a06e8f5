// Figures for the engine commands: dispatcher latency of dh_list_models with
// the connections it opens, the program's CPU time per status poll, and quick
// commands while 100 pipeline pollers run, beside the stand-in's health route
// asked by a bare client, and that of a second stand-in that no poller asks.
// Prints figures only; it never fails on time.
#include <dirent.h>
#include <sys/resource.h>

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

template <class F>
double time_once(F once) {
  auto start = std::chrono::steady_clock::now();
  once();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void checked_call(TestApp& t, const std::string& name) {
  auto r = call(t, name);
  if (!r) std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r.error().c_str());
}

double time_call(TestApp& t, const std::string& name) {
  return time_once([&] { checked_call(t, name); });
}

std::vector<double> time_calls(TestApp& t, const std::string& name, int n) {
  std::vector<double> us;
  for (int i = 0; i < n; ++i) us.push_back(time_call(t, name));
  return us;
}

// `once` again and again for `window`: the pollers ask once a second, so a
// window of whole seconds samples their bursts as often as the quiet between.
template <class F>
std::vector<double> time_for(std::chrono::seconds window, F once) {
  std::vector<double> us;
  for (auto end = std::chrono::steady_clock::now() + window; std::chrono::steady_clock::now() < end;)
    us.push_back(time_once(once));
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

constexpr std::chrono::seconds kWindow{1};
constexpr int kRounds = 3;
constexpr int kPollers = 100;

// One condition's samples, gathered over every round; workers and sockets as its first round left them.
struct Condition {
  explicit Condition(const char* label) : label(label) {}
  const char* label;
  std::vector<double> app_info, health, bare_health, unpolled_health;
  std::size_t workers = 0;
  int sockets = 0;

  void sample(TestApp& t, const HttpClient& bare, const std::string& health_url, const std::string& unpolled_url) {
    const bool first = health.empty();
    for (auto [name, into] : {std::pair{"app_info", &app_info}, std::pair{"dh_health_check", &health}}) {
      auto us = time_for(kWindow, [&] { checked_call(t, name); });
      into->insert(into->end(), us.begin(), us.end());
    }
    // The health route through a client of the program's kind of its own, with no dispatcher
    // or task in between: on the polled stand-in, what the stand-in and the machine alone
    // cost; on the unpolled one, what the pollers' load costs a server they never ask.
    for (auto [url, into] : {std::pair{&health_url, &bare_health}, std::pair{&unpolled_url, &unpolled_health}}) {
      auto us = time_for(kWindow, [&] {
        auto reply = bare.send("GET", *url, std::nullopt);
        if (reply.error || reply.status != 200) std::fprintf(stderr, "bare GET %s failed\n", url->c_str());
      });
      into->insert(into->end(), us.begin(), us.end());
    }
    if (!first) return;
    workers = t.runtime.worker_count();
    sockets = open_sockets();
  }

  struct P99s {
    double health, bare, unpolled;
  };
  P99s print() const {
    for (auto [name, us] : {std::pair{"app_info", &app_info}, std::pair{"dh_health_check", &health},
                            std::pair{"bare GET /health", &bare_health},
                            std::pair{"bare, unpolled", &unpolled_health}}) {
      auto f = figures(*us);
      std::printf("  %-14s %-16s p50 %8.1f us   p99 %8.1f us\n", label, name, f.p50_us, f.p99_us);
    }
    std::printf("  %-14s workers %zu   open sockets %d\n", label, workers, sockets);
    return {figures(health).p99_us, figures(bare_health).p99_us, figures(unpolled_health).p99_us};
  }
};

double cpu_us() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
  return us(use.ru_utime) + us(use.ru_stime);
}

void start_pollers(TestApp& t, StandInControl& engine) {
  engine.script("/pipeline/status", Json::parse(R"([{"json":{"status":"running","global_progress":1}}])"));
  const Json request = {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}};
  for (int i = 0; i < kPollers; ++i)
    if (!call(t, "dh_pipeline_run", request)) std::fprintf(stderr, "dh_pipeline_run failed\n");
}

// Each poller asks once more, reports the end and stops.
void end_pollers(StandInControl& engine) {
  engine.script("/pipeline/status", Json::parse(R"([{"json":{"status":"completed","global_progress":100}}])"));
  std::this_thread::sleep_for(2s);
}

}  // namespace

int main() {
  HeldEngine held;
  TestApp t;
  dh::register_engine_state(t.app, held.service);

  // 1. dh_list_models through the dispatcher.
  const int n = 2000;
  (void)time_calls(t, "dh_list_models", 50);  // warm up
  int before = held.control.stats()["connections"].get<int>();
  auto list = figures(time_calls(t, "dh_list_models", n));
  int opened = held.control.stats()["connections"].get<int>() - before;
  std::printf("dh_list_models through the dispatcher, %d calls\n", n);
  std::printf("  mean %.1f us   p99 %.1f us   connections opened per 1000 requests: %.1f\n", list.mean_us, list.p99_us,
              1000.0 * opened / n);

  // 2. What a status poll costs the program, with nothing else asking.
  start_pollers(t, held.control);
  std::this_thread::sleep_for(2s);
  const int requests_before = held.control.stats()["requests"].get<int>();
  const double cpu_before = cpu_us();
  std::this_thread::sleep_for(5s);
  const double cpu_spent = cpu_us() - cpu_before;
  const int polled = held.control.stats()["requests"].get<int>() - requests_before;  // control routes are not counted
  end_pollers(held.control);
  std::printf("%d pipeline pollers for 5 s: the program's CPU time per status poll %.1f us (%d polls)\n", kPollers,
              cpu_spent / polled, polled);

  // 3. Quick commands with no pollers and with 100 pipeline pollers running,
  // in alternating rounds so both conditions see the same machine.
  std::printf(
      "quick commands, %d pipeline pollers (1 status request per second each), %d alternating rounds, "
      "each command for %lld s a round\n",
      kPollers, kRounds, static_cast<long long>(kWindow.count()));
  Condition alone{"no pollers"}, beside{"100 pollers"};
  const HttpClient bare{HttpClient::Settings{std::chrono::seconds(10), std::chrono::seconds(3600)}};
  const std::string health_url = "http://127.0.0.1:" + std::to_string(held.port) + "/health";
  StandInProcess unpolled;
  const std::string unpolled_url = "http://127.0.0.1:" + std::to_string(unpolled.port()) + "/health";
  int polls = 0;
  double measured_s = 0;
  for (int round = 0; round < kRounds; ++round) {
    alone.sample(t, bare, health_url, unpolled_url);
    start_pollers(t, held.control);
    std::this_thread::sleep_for(2s);  // their workers and connections have grown
    int requests_before = held.control.stats()["requests"].get<int>();
    // Requests to the unpolled stand-in are not in this count.
    std::size_t health_before = beside.health.size() + beside.bare_health.size();
    measured_s += time_once([&] { beside.sample(t, bare, health_url, unpolled_url); }) / 1e6;
    polls += held.control.stats()["requests"].get<int>() - requests_before -
             static_cast<int>(beside.health.size() + beside.bare_health.size() - health_before);
    end_pollers(held.control);
  }
  auto none = alone.print();
  auto pollers = beside.print();
  std::printf("  status polls while measuring: %.0f a second; connections in total: %d\n",
              polls / measured_s, held.control.stats()["connections"].get<int>());
  for (auto [what, p99] : {std::pair{"dh_health_check p99", &Condition::P99s::health},
                           std::pair{"bare client's GET /health p99", &Condition::P99s::bare},
                           std::pair{"bare client's GET /health on the unpolled stand-in p99", &Condition::P99s::unpolled}})
    std::printf("%s: 100 pollers %.1f us, none %.1f us, ratio %.2f\n", what, pollers.*p99, none.*p99,
                pollers.*p99 / none.*p99);
  return 0;
}
