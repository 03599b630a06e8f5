#include "restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/shutdown.h"
#include "privileged_install.h"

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

// Every descriptor from 3 on closes with the exec, so nothing of this program
// keeps a peer waiting; one by one where close_range cannot (kernels before 5.11).
void close_on_exec_from_3() {
  if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(fds)) {
      int fd = std::atoi(e->d_name);
      if (fd >= 3) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::closedir(fds);
    return;
  }
  for (long fd = 3, last = ::sysconf(_SC_OPEN_MAX); fd < last; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

Status startable(const std::filesystem::path& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
    return fail("the new program cannot be started: " + program.string() + " is not an executable file");
  return done();
}

// What the watcher needs, all made before it is forked: after the fork of a
// threaded process it only reads, renames and starts a program.
struct Watch {
  std::string install, old, failed;
  int keeper;               // the privileged step's keeper of the old folder, or -1 when this user keeps it
  std::vector<char*> argv;  // the program of the install folder: the old one once put back
  long last_fd;
};

[[noreturn]] void run_watcher(int from_new, const Watch& watch) {
  // Nothing of the old program stays open in the watcher but the pipe (as 3), the
  // keeper's channel (as 4) and the standard descriptors.
  int pipe = ::fcntl(from_new, F_DUPFD, 10);
  int keeper = watch.keeper >= 0 ? ::fcntl(watch.keeper, F_DUPFD, 10) : -1;
  ::dup2(pipe, 3);
  if (keeper >= 0) ::dup2(keeper, 4);
  unsigned first_closed = keeper >= 0 ? 5 : 4;
  if (::syscall(SYS_close_range, first_closed, ~0u, 0) != 0)
    for (long fd = first_closed; fd < watch.last_fd; ++fd) ::close(static_cast<int>(fd));
  char up;
  ssize_t n;
  do n = ::read(3, &up, 1);
  while (n < 0 && errno == EINTR);
  if (n == 1) {
    if (keeper >= 0) tell_keeper_up(4);
    ::_exit(0);
  }
  // The end of the pipe without a word: the new program ended before it came up.
  ::close(3);
  bool back = keeper >= 0 ? keeper_puts_back(4) : put_back(watch.install.c_str(), watch.old.c_str(), watch.failed.c_str());
  if (back) ::execv(watch.argv[0], watch.argv.data());
  ::_exit(1);
}

// Forks the watcher twice over, so that it is no child of the new program and
// outlives it; true once it runs.
bool start_watcher(int from_new, int to_watcher, const Watch& watch) {
  pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    ::close(to_watcher);
    if (::fork() == 0) run_watcher(from_new, watch);
    ::_exit(0);
  }
  int status;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

Error restart_into(const Swapped& swapped) {
  // Everything that can fail comes before this program ends any of its parts.
  auto program = swapped.install / kProgramName;
  auto args = own_arguments();
  Status ready = args.empty() ? fail("the program's own arguments could not be read") : startable(program);
  if (!ready) {
    (void)roll_back(swapped);
    return std::move(ready).take_error();
  }
  args[0] = program.string();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe[2] = {-1, -1};
  std::optional<Watch> watch;
  if (swapped.replaced || swapped.keeper) {
    watch = Watch{swapped.install.string(), swapped.replaced ? swapped.replaced->string() : "",
                  (swapped.install.parent_path() / beside_name(swapped.install, "failed")).string(),
                  swapped.keeper ? swapped.keeper->get() : -1, argv, ::sysconf(_SC_OPEN_MAX)};
    bool piped = ::pipe2(pipe, O_CLOEXEC) == 0;
    bool watching = piped && start_watcher(pipe[0], pipe[1], *watch);
    std::string why = std::strerror(errno);
    if (piped) ::close(pipe[0]);
    if (!watching) {
      if (piped) ::close(pipe[1]);
      (void)roll_back(swapped);
      return fail("watching the new program could not be set up: " + why);
    }
  }

  // The engine and the web view's processes end; descriptors close with the exec.
  run_shutdown_hooks();
  close_on_exec_from_3();
  end_children();
  if (watch) {
    ::fcntl(pipe[1], F_SETFD, 0);  // the one descriptor the new program keeps
    ::setenv(kUpdateWatchVariable, std::to_string(pipe[1]).c_str(), 1);
    if (swapped.replaced) ::setenv(kReplacedInstallVariable, swapped.replaced->c_str(), 1);
  }
  ::execv(program.c_str(), argv.data());
  std::string why = "the new program could not be started: " + std::string(std::strerror(errno));
  ::unsetenv(kUpdateWatchVariable);
  ::unsetenv(kReplacedInstallVariable);
  if (watch) {
    // The old folder goes back and its program starts afresh here. The watcher
    // stands aside; when the privileged step keeps the folder, only after the
    // step has put it back, as the watcher's word would tell it the new program came up.
    bool back;
    if (swapped.keeper) {
      back = keeper_puts_back(swapped.keeper->get());
      tell_watcher(pipe[1]);
    } else {
      tell_watcher(pipe[1]);
      back = put_back(watch->install.c_str(), watch->old.c_str(), watch->failed.c_str());
    }
    if (back) ::execv(program.c_str(), argv.data());
    why += back ? "; the old program could not be started again: " + std::string(std::strerror(errno))
                : "; putting the old install folder back failed";
  }
  // This program has ended its parts: as a last resort it starts again from its
  // own file as it was loaded, so that a working program runs.
  ::execv("/proc/self/exe", argv.data());
  return fail(why);
}

Handover take_handover() {
  Handover handover;
  if (const char* replaced = std::getenv(kReplacedInstallVariable)) handover.replaced = std::filesystem::path(replaced);
  if (const char* watch = std::getenv(kUpdateWatchVariable)) {
    char* end;
    long fd = std::strtol(watch, &end, 10);
    struct stat st {};
    if (*end == '\0' && fd >= 3 && fd <= INT_MAX && ::fstat(static_cast<int>(fd), &st) == 0 && S_ISFIFO(st.st_mode)) {
      handover.watch = static_cast<int>(fd);
      ::fcntl(handover.watch, F_SETFD, FD_CLOEXEC);
    }
  }
  ::unsetenv(kReplacedInstallVariable);
  ::unsetenv(kUpdateWatchVariable);
  return handover;
}

void tell_watcher(int watch) {
  if (watch < 0) return;
  ssize_t n;
  do n = ::write(watch, "1", 1);
  while (n < 0 && errno == EINTR);
  ::close(watch);
}

}  // namespace pelkin::update
