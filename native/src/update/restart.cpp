#include "restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/shutdown.h"

namespace pelkin::update {

namespace {

constexpr auto kChildGrace = std::chrono::seconds(2);

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  return args;
}

// Direct children of this process, found by their parent in /proc (zombies too: they are reaped).
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (dirent* e = ::readdir(proc)) {
    char* end;
    long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');  // the command name may hold blanks and brackets
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state;
    long ppid;
    if (fields >> state >> ppid && ppid == self) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

// A child counts as ended once it is reaped, here or by the toolkit's own child watch.
bool ended(pid_t pid) {
  int status;
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

void end_children() {
  auto pending = children();
  for (pid_t pid : pending) ::kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kChildGrace;
  while (!pending.empty() && std::chrono::steady_clock::now() < deadline) {
    std::erase_if(pending, ended);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t pid : pending) {
    ::kill(pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace

Error restart_into(const std::filesystem::path& program, const std::optional<std::filesystem::path>& replaced) {
  auto args = own_arguments();
  if (args.empty()) return fail("the program's own arguments could not be read");
  if (::access(program.c_str(), X_OK) != 0)
    return fail("the new program cannot be started: " + std::string(std::strerror(errno)));
  args[0] = program.string();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The engine and the web view's processes end; descriptors close with the exec,
  // so nothing of this program keeps a peer waiting.
  run_shutdown_hooks();
  ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  end_children();
  if (replaced) ::setenv(kReplacedInstallVariable, replaced->c_str(), 1);
  ::execv(program.c_str(), argv.data());
  std::string why = std::strerror(errno);
  ::unsetenv(kReplacedInstallVariable);
  return fail("the new program could not be started: " + why);
}

std::optional<std::filesystem::path> take_replaced_install() {
  const char* value = std::getenv(kReplacedInstallVariable);
  if (!value) return std::nullopt;
  std::filesystem::path replaced(value);
  ::unsetenv(kReplacedInstallVariable);
  return replaced;
}

}  // namespace pelkin::update
