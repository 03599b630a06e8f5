// Figures of the update path: a check against a loopback update server, and
// verify + unpack + swap of a package as large as the real install folder
// (the built program). Prints figures; never fails on time.
#include <cstdio>

#include "support/bench_figures.h"
#include "update/commands.h"
#include "update/install.h"
#include "update/minisign.h"
#include "update/release.h"
#include "update/signing.h"
#include "update/update_server.h"

using namespace pelkin;
using namespace pelkin::testing;
using namespace pelkin::bench;
using Steady = std::chrono::steady_clock;

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::path root = fs::temp_directory_path() / ("pelkin-bench-update-" + std::to_string(::getpid()));
  fs::remove_all(root);
  TestKey key = make_key(root / "key");

  UpdateServer server;
  auto target = update::this_build("0.4.0");
  server.answer(
      update::fill_endpoint("/api/update/check/{{target}}/{{arch}}/{{current_version}}", target),
      {200, R"({"version":"0.4.1","notes":"n","pub_date":"2026-05-01T08:30:00Z","url":"u","signature":"s"})"});
  update::UpdateSite site{
      Json{{"endpoints", {server.base() + "/api/update/check/{{target}}/{{arch}}/{{current_version}}"}},
           {"pubkey", key.setting}},
      "0.4.0", root / "apps" / "Pelkin", nullptr};
  std::vector<double> checks;
  for (int i = 0; i < 50; ++i) {
    auto start = Steady::now();
    auto reply = update::check_for_updates(site);
    checks.push_back(ms_since(start));
    if (!reply) return std::printf("check failed: %s\n", reply.error().c_str()), 1;
  }
  print_figures("check_for_updates, loopback server", checks);

  std::string program = read_file(PELKIN_PROGRAM);
  std::string package =
      make_package({{Entry::file, "./pelkin", program, 0755}, {Entry::file, "./.pelkin-install", "x"}});
  std::string signature = sign(key, package, root / "sign" / update::package_file_name("0.4.1", target));
  auto public_key = update::read_public_key(key.setting);
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(package.data()), package.size());

  std::vector<double> verify, unpack_swap;
  for (int i = 0; i < 5; ++i) {
    fs::path install = root / "apps" / "Pelkin";
    write_file(install / "pelkin", program);
    write_file(install / ".pelkin-install", "x");
    auto start = Steady::now();
    auto verified = update::verify_signature(bytes, signature, *public_key);
    verify.push_back(ms_since(start));
    if (!verified) return std::printf("verify failed: %s\n", verified.error().c_str()), 1;
    start = Steady::now();
    auto swapped = update::install_package(bytes, install);
    unpack_swap.push_back(ms_since(start));
    if (!swapped) return std::printf("install failed: %s\n", swapped.error().c_str()), 1;
    fs::remove_all(root / "apps");
  }
  std::printf("package of %.1f MiB (the program, %.1f MiB):\n", package.size() / 1048576.0, program.size() / 1048576.0);
  print_figures("  verify the signature", verify);
  print_figures("  unpack beside the install and swap", unpack_swap);
  fs::remove_all(root);
}
