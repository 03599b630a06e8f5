// Figures of the update path: a check against a loopback update server; a
// whole install (download to disk, verify, unpack, flush and swap) of a
// package as large as the real install folder (the built program); and the
// peak memory of the program against replies that never end. Prints figures;
// never fails on time.
#include <cstdio>

#include "support/bench_figures.h"
#include "update/commands.h"
#include "update/install.h"
#include "update/peak_memory.h"
#include "update/release.h"
#include "update/signing.h"
#include "update/update_server.h"

using namespace pelkin;
using namespace pelkin::testing;
using namespace pelkin::bench;
using Steady = std::chrono::steady_clock;

namespace {

// Used twice so that both sides agree: the site gets it unfilled behind the server's base, and the
// server answers at the path fill_endpoint makes of it.
constexpr const char* kCheck = "/api/update/check/{{target}}/{{arch}}/{{current_version}}";

// Both figures are in KiB: 51200 before and 61440 at the peak print as 50.0 and 60.0 MiB, +10.0.
void print_peak(const char* what, long before_kib, long peak) {
  std::printf("%s: VmHWM %.1f MiB before, %.1f MiB at the peak (+%.1f MiB)\n", what, before_kib / 1024.0, peak / 1024.0,
              (peak - before_kib) / 1024.0);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The process id keeps runs at the same time apart; a folder left under the same id is removed
  // first.
  fs::path root = fs::temp_directory_path() / ("pelkin-bench-update-" + std::to_string(::getpid()));
  fs::remove_all(root);
  TestKey key = make_key(root / "key");

  UpdateServer server;
  auto target = update::this_build("0.4.0");
  std::string check_path = update::fill_endpoint(kCheck, target);
  fs::path install = root / "apps" / "Pelkin";
  // The callback takes the place of a restart: it puts the old folder back, so that the next run
  // starts from the same install, then fails with a text the loop below knows.
  update::UpdateSite site{Json{{"endpoints", {server.base() + kCheck}}, {"pubkey", key.setting}}, "0.4.0", install,
                          [](const update::Swapped& swapped) {
                            if (auto back = update::roll_back(swapped); !back) return std::move(back).take_error();
                            return fail("stand-in restart");
                          }};

  server.answer(
      check_path,
      {200, R"({"version":"0.4.1","notes":"n","pub_date":"2026-05-01T08:30:00Z","url":"u","signature":"s"})"});
  std::vector<double> checks;
  for (int i = 0; i < 50; ++i) {
    auto start = Steady::now();
    auto reply = update::check_for_updates(site);
    checks.push_back(ms_since(start));
    if (!reply) return std::printf("check failed: %s\n", reply.error().c_str()), 1;
  }
  print_figures("check_for_updates, loopback server", checks);

  // `program` and `package` stay in memory to the end, so the figure before each measurement
  // already includes them.
  std::string program = read_file(PELKIN_PROGRAM);
  write_file(install / "pelkin", program);
  write_file(install / ".pelkin-install", "x");
  std::string package =
      make_package({{Entry::file, "./pelkin", program, 0755}, {Entry::file, "./.pelkin-install", "x"}});
  std::string signature = sign(key, package, root / "sign" / update::package_file_name("0.4.1", target));
  server.answer(check_path,
                {200, Json{{"version", "0.4.1"}, {"url", server.base() + "/pkg"}, {"signature", signature}}.dump()});
  server.answer("/pkg", {200, package});

  std::vector<double> installs;
  long before = 0, peak = 0;
  for (int i = 0; i < 5; ++i) {
    before = reset_peak_kib();
    auto start = Steady::now();
    auto installed = update::install_update(site);
    // The time includes the check request and the callback's rollback, since both happen inside
    // install_update.
    installs.push_back(ms_since(start));
    // `peak` is the highest of the five runs, while `before` ends up as the fifth run's.
    peak = std::max(peak, peak_kib());
    // The callback returns an error either way, so this text is the sign of success: the install
    // got as far as the restart and the rollback worked. Any other text is a real failure.
    if (installed.error() != "stand-in restart")
      return std::printf("install failed: %s\n", installed.error().c_str()), 1;
  }
  std::printf("package of %.1f MiB (the program, %.1f MiB):\n", package.size() / 1048576.0, program.size() / 1048576.0);
  print_figures("  download, verify, unpack, flush and swap", installs);
  print_peak("  install", before, peak);

  // JSON allows spaces before a value, so the reply is at no point malformed; it just never gets
  // to one.
  server.answer(check_path, endless(200, std::string(64 * 1024, ' ')));
  before = reset_peak_kib();
  auto check = update::check_for_updates(site);
  print_peak(("endless check reply (" + check.error() + ")").c_str(), before, peak_kib());

  // The check reply is well formed and short again, so that the install gets past it to the
  // package that never ends.
  server.answer(
      check_path,
      {200, Json{{"version", "0.4.1"}, {"url", server.base() + "/endless"}, {"signature", signature}}.dump()});
  server.answer("/endless", endless(200, std::string(64 * 1024, 'x')));
  before = reset_peak_kib();
  auto start = Steady::now();
  auto endless_install = update::install_update(site);
  double ms = ms_since(start);
  print_peak(("endless package reply, cut after " + std::to_string(static_cast<int>(ms)) + " ms (" +
              endless_install.error() + ")")
                 .c_str(),
             before, peak_kib());
  fs::remove_all(root);
}
