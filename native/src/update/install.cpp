#include "install.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "package.h"

extern char** environ;

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

// A fresh name beside the install folder: ".{name}.{role}-{random}".
std::string beside_name(const fs::path& install, std::string_view role) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return "." + install.filename().string() + "." + std::string(role) + "-" + suffix;
}

Status check_new_folder(const fs::path& folder) {
  std::error_code ec;
  auto program = folder / kProgramName;
  if (!fs::is_regular_file(fs::symlink_status(program, ec)) || ::access(program.c_str(), X_OK) != 0)
    return fail("the update package holds no program \"" + std::string(kProgramName) + "\" at its top");
  if (!fs::is_regular_file(folder / kInstallMarker, ec))
    return fail("the update package is not a Pelkin install folder (no " + std::string(kInstallMarker) + ")");
  return done();
}

std::optional<fs::path> find_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    fs::path dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (!dir.is_absolute()) continue;
    if (::access((dir / name).c_str(), X_OK) == 0) return dir / name;
  }
  return std::nullopt;
}

// Copies the checked folder beside the install, swaps, and drops the old folder;
// puts the old one back when the second rename fails.
constexpr const char* kPrivilegedSwap = R"(
cp -R -P --preserve=mode,timestamps -- "$1" "$3" || { rm -rf -- "$3"; exit 1; }
mv -T -- "$2" "$4" || { rm -rf -- "$3"; exit 1; }
mv -T -- "$3" "$2" || { mv -T -- "$4" "$2"; rm -rf -- "$3"; exit 1; }
rm -rf -- "$4"
)";

}  // namespace

fs::path running_install_folder() {
  std::error_code ec;
  return fs::canonical("/proc/self/exe", ec).parent_path();
}

Status swap_with_rights(const fs::path& staging, const fs::path& install, const fs::path& pkexec) {
  std::string script = kPrivilegedSwap;
  std::string fresh = (install.parent_path() / beside_name(install, "update")).string();
  std::string old = (install.parent_path() / beside_name(install, "old")).string();
  const char* argv[] = {pkexec.c_str(),  "/bin/sh",       "-c",          script.c_str(), "sh",
                        staging.c_str(), install.c_str(), fresh.c_str(), old.c_str(),    nullptr};
  pid_t pid;
  if (int err = posix_spawn(&pid, pkexec.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ); err != 0)
    return fail("asking for administrator rights failed: " + std::string(std::strerror(err)));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return done();
  // pkexec's own statuses: 126 the request was dismissed or refused, 127 not authorised.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
    return fail("administrator rights to replace " + install.string() + " were refused; nothing was installed");
  return fail("replacing " + install.string() + " with administrator rights failed; nothing was installed");
}

Result<Swapped> install_package(std::span<const std::uint8_t> package, const fs::path& install) {
  std::error_code ec;
  if (!fs::is_regular_file(install / kInstallMarker, ec))
    return fail(install.string() + " is not a Pelkin install folder (no " + std::string(kInstallMarker) +
                "); install the release package there first");
  fs::path parent = install.parent_path();
  bool writable = ::access(parent.c_str(), W_OK) == 0 && ::access(install.c_str(), W_OK) == 0;

  if (!writable) {
    auto pkexec = find_on_path("pkexec");
    if (!pkexec)
      return fail(install.string() +
                  " is not writable and pkexec is not there to ask for administrator rights; nothing was installed");
    fs::path staging = fs::temp_directory_path(ec) / beside_name(install, "update");
    auto unpacked = unpack_package(package, staging);
    if (unpacked) unpacked = check_new_folder(staging);
    if (unpacked) unpacked = swap_with_rights(staging, install, *pkexec);
    fs::remove_all(staging, ec);
    if (!unpacked) return std::move(unpacked).take_error();
    return Swapped{install, std::nullopt};
  }

  fs::path staging = parent / beside_name(install, "update");
  if (auto unpacked = unpack_package(package, staging); !unpacked) return std::move(unpacked).take_error();
  if (auto checked = check_new_folder(staging); !checked) {
    fs::remove_all(staging, ec);
    return std::move(checked).take_error();
  }
  fs::path old = parent / beside_name(install, "old");
  if (::rename(install.c_str(), old.c_str()) != 0) {
    std::string why = std::strerror(errno);
    fs::remove_all(staging, ec);
    return fail("moving the old install folder aside failed: " + why);
  }
  if (::rename(staging.c_str(), install.c_str()) != 0) {
    std::string why = std::strerror(errno);
    (void)::rename(old.c_str(), install.c_str());
    fs::remove_all(staging, ec);
    return fail("moving the new install folder in place failed: " + why);
  }
  return Swapped{install, old};
}

Status roll_back(const Swapped& swapped) {
  if (!swapped.replaced) return fail("the old install folder is gone; it cannot be put back");
  fs::path failed = swapped.install.parent_path() / beside_name(swapped.install, "failed");
  if (::rename(swapped.install.c_str(), failed.c_str()) != 0 ||
      ::rename(swapped.replaced->c_str(), swapped.install.c_str()) != 0)
    return fail("putting the old install folder back failed: " + std::string(std::strerror(errno)));
  std::error_code ec;
  fs::remove_all(failed, ec);
  return done();
}

void remove_replaced_install(const fs::path& replaced, const fs::path& install) {
  std::string prefix = "." + install.filename().string() + ".old-";
  if (replaced.parent_path() != install.parent_path() || !replaced.filename().string().starts_with(prefix)) return;
  std::error_code ec;
  fs::remove_all(replaced, ec);
}

}  // namespace pelkin::update
