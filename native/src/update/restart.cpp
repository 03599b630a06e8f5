#include "restart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/whole_number.h"
#include "lib/fd_io.h"
#include "lib/process.h"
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

// Direct children of this process (zombies too: they are reaped).
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  for_each_child([](pid_t child, void* list) { static_cast<std::vector<pid_t>*>(list)->push_back(child); }, &found);
  return found;
}

// A child counts as ended once it is reaped, here or by the toolkit's own child watch.
bool ended(pid_t pid) { return reap_if_ended(pid).has_value(); }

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
    (void)reap(pid);
  }
}

Status startable(const std::filesystem::path& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
    return fail("the new program cannot be started: " + program.string() + " is not an executable file");
  return done();
}

// The error of a restart that ends before this program ended any of its
// parts, with the old folder put back.
Error rolled_back(const Swapped& swapped, Error why) {
  if (auto back = roll_back(swapped); !back) why.text += "; " + back.error();
  return why;
}

std::string variable(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

// The watcher's descriptors: the pipe from the new program as 3, then the
// privileged step's keeper of the old folder or the update lock, when there.
constexpr int kWatchPipe = 3;

// What the watcher needs, all made before it is started: it runs in a child
// of a threaded process, so it only reads, renames and starts a program.
struct Watch {
  std::string install, old;
  std::string aside;  // where a put-back without an exchange of names moves the new folder
  int keeper = -1;    // the keeper's channel, when the privileged step keeps the old folder
};

[[noreturn]] void run_watcher(const ChildPlan& plan, const Watch& watch) {
  ::close(plan.report);
  char up;
  if (read_some(kWatchPipe, &up, 1) == 1) {
    if (watch.keeper >= 0) tell_keeper_up(watch.keeper);
    ::_exit(0);
  }
  // The end of the pipe without a word: the new program ended before it came up.
  ::close(kWatchPipe);
  bool back = watch.keeper >= 0 ? keeper_puts_back(watch.keeper)
                                : put_back(watch.install.c_str(), watch.old.c_str(), watch.aside.c_str());
  if (watch.keeper >= 0) ::close(watch.keeper);
  // The old program is handed the lock, if there is one, and removes what the update left.
  if (back) ::execve(plan.argv[0], plan.argv, plan.envp);
  ::_exit(1);
}

}  // namespace

Error restart_into(const Swapped& swapped) {
  // Everything that can fail comes before this program ends any of its parts.
  auto program = swapped.install / kProgramName;
  auto args = own_arguments();
  Status ready = args.empty() ? fail("the program's own arguments could not be read") : startable(program);
  if (!ready) return rolled_back(swapped, std::move(ready).take_error());
  args[0] = program.string();
  const int lock = swapped.lock ? swapped.lock->get() : -1;
  // The lock goes on to whichever program this process runs next, the old one too.
  std::vector<std::string> handed_lock;
  if (lock >= 0) handed_lock.push_back(variable(kUpdateLockVariable, std::to_string(lock)));
  // A put-back's leftover there goes with the clean-up at the old program's start.
  const std::string aside = (swapped.install.parent_path() / beside_name(swapped.install, "failed")).string();

  int pipe[2] = {-1, -1};
  const bool watched = swapped.replaced || swapped.keeper;
  if (watched) {
    if (::pipe2(pipe, O_CLOEXEC) != 0)
      return rolled_back(swapped, fail("watching the new program could not be set up: " + error_text()));
    Watch watch{swapped.install.string(), swapped.replaced ? swapped.replaced->string() : "", aside};
    ProcessSpec watcher;
    watcher.argv = args;  // the program of the install folder: the old one once put back
    watcher.fds = {-1, -1, -1, pipe[0]};
    std::vector<std::string> watcher_lock;
    if (swapped.keeper) {
      watch.keeper = static_cast<int>(watcher.fds.size());
      watcher.fds.push_back(swapped.keeper->get());
    } else if (lock >= 0) {
      watcher_lock.push_back(variable(kUpdateLockVariable, std::to_string(watcher.fds.size())));
      watcher.fds.push_back(lock);
    }
    watcher.env = environment_with(watcher_lock);
    // Detached: no child of the new program, so that it outlives it.
    watcher.detached = true;
    watcher.instead_of_exec = [&watch](const ChildPlan& plan) { run_watcher(plan, watch); };
    auto started = start_process(watcher);
    ::close(pipe[0]);
    if (!started) {
      ::close(pipe[1]);
      return rolled_back(swapped, fail("watching the new program could not be set up: " + started.error()));
    }
  }

  std::vector<std::string> handed_new = handed_lock;
  if (watched) handed_new.push_back(variable(kUpdateWatchVariable, std::to_string(pipe[1])));
  if (swapped.replaced) handed_new.push_back(variable(kReplacedInstallVariable, swapped.replaced->string()));
  const auto new_env = environment_with(handed_new), old_env = environment_with(handed_lock);

  // The engine and the web view's processes end; descriptors close with the exec.
  run_shutdown_hooks();
  close_on_exec_from(3);
  end_children();
  if (watched) ::fcntl(pipe[1], F_SETFD, 0);
  if (lock >= 0) ::fcntl(lock, F_SETFD, 0);
  std::string why = "the new program could not be started: " + exec_program(program, args, new_env).text;
  if (watched) {
    // The old folder goes back and its program starts afresh here. The watcher
    // stands aside; when the privileged step keeps the folder, only after the
    // step has put it back, as the watcher's word would tell it the new program came up.
    bool back;
    if (swapped.keeper) {
      back = keeper_puts_back(swapped.keeper->get());
      tell_watcher(pipe[1]);
    } else {
      tell_watcher(pipe[1]);
      back = put_back(swapped.install.c_str(), swapped.replaced->c_str(), aside.c_str());
    }
    if (back)
      why += "; the old program could not be started again: " + exec_program(program, args, old_env).text;
    else
      why += "; putting the old install folder back failed" +
             (swapped.replaced ? "; the old program is kept in " + swapped.replaced->string() : std::string());
  }
  // This program has ended its parts: as a last resort it starts again from its
  // own file as it was loaded, so that a working program runs.
  (void)exec_program("/proc/self/exe", args, old_env);
  return fail(why);
}

namespace {

// A descriptor number a restart handed over in the variable `name`, checked to be open
// and of the expected kind, kept from any further exec.
int handed_descriptor(const char* name, mode_t kind) {
  const char* text = std::getenv(name);
  if (!text) return -1;
  auto number = whole_number<unsigned>(text);
  struct stat st {};
  if (!number || *number < 3 || *number > INT_MAX) return -1;
  const int fd = static_cast<int>(*number);
  if (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != kind) return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace

Handover take_handover() {
  Handover handover;
  if (const char* replaced = std::getenv(kReplacedInstallVariable)) handover.replaced = std::filesystem::path(replaced);
  handover.watch = handed_descriptor(kUpdateWatchVariable, S_IFIFO);
  if (int lock = handed_descriptor(kUpdateLockVariable, S_IFREG); lock >= 0)
    handover.lock = std::make_shared<UniqueFd>(lock);
  ::unsetenv(kReplacedInstallVariable);
  ::unsetenv(kUpdateWatchVariable);
  ::unsetenv(kUpdateLockVariable);
  return handover;
}

void tell_watcher(int watch) {
  if (watch < 0) return;
  (void)write_all(watch, "1");
  ::close(watch);
}

}  // namespace pelkin::update
