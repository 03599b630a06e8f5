#pragma once
// Child processes, started and reaped one way for the whole program. A child
// is forked, clears its signal mask, takes the descriptors it is given (every
// other one of this process is closed) and runs its program; whether that
// program could be started is known before `start_process` returns.
// Functions marked "after fork" allocate nothing and take no lock, so a child
// forked from a threaded process may call them before its exec.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace pelkin {

// This process's environment with `overrides` ("NAME=value") put in place: a
// child's environment is made this way, never by changing this process's own
// while threads read it.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

struct ChildPlan;

// The most descriptors a child is handed (standard streams included).
inline constexpr std::size_t kMaxChildFds = 8;

struct ProcessSpec {
  std::vector<std::string> argv;                // argv[0]: the program's path, run as it is (no search)
  std::optional<std::vector<std::string>> env;  // "NAME=value" entries; none: this process's environment
  // The child's descriptor i is fds[i]; -1 leaves one of 0..2 as it is (and
  // closes a higher one). Every other descriptor is closed.
  std::vector<int> fds;
  // Sent to the child when the thread that started it ends (not the process:
  // start such children from threads that live as long as they should); 0: none.
  int death_signal = 0;
  bool own_group = false;  // the child leads a process group of its own
  // Forked twice over: the child is no child of this process, outlives it,
  // and is never reaped here.
  bool detached = false;
  // Runs in the child in place of the exec (after fork, in a child of a
  // threaded process). It closes `plan.report` once it runs, or ends with
  // `report_failure`; when it returns, the child exits with status 0.
  std::function<void(const ChildPlan& plan)> instead_of_exec;
};

// What a forked child works from, all made before the fork.
struct ChildPlan {
  char* const* argv;
  char* const* envp;
  const int* fds;
  std::size_t fd_count;
  int death_signal;
  bool own_group;
  bool detached;
  pid_t parent;
  int report;  // close-on-exec; an error number written to it fails the start
  const std::function<void(const ChildPlan&)>* instead_of_exec;
};

// Starts the child: its process id once its program runs (0 for a detached
// one). The error is the system's text for why it could not be started; such
// a child has been ended and reaped.
Result<pid_t> start_process(const ProcessSpec& spec);

// Replaces this process's program with `path`, given `argv` and `env`
// ("NAME=value"); returns only when it could not, with the system's text for why.
Error exec_program(const std::string& path, const std::vector<std::string>& argv, const std::vector<std::string>& env);

// After fork: forks a child that arranges itself after `plan` and runs its
// program; the child's id, or -1 with errno.
pid_t fork_child(const ChildPlan& plan);

// After fork: tells the starter why the child could not run, and ends it.
[[noreturn]] void report_failure(int report, int number);

// Waits for the child `pid` and reaps it: its wait status, or none when it is
// no child of this process (any more). After fork.
std::optional<int> reap(pid_t pid);

// Reaps the child `pid` if it has ended, never waiting: none while it runs,
// else its wait status when this call reaped it. After fork.
struct Ended {
  std::optional<int> status;  // none when it was reaped elsewhere
};
std::optional<Ended> reap_if_ended(pid_t pid);

// Reaps any one child that has ended: its id, 0 when none has, -1 when this
// process has no children. After fork.
pid_t reap_any_ended(int& status);

// Calls `visit` with each direct child of this process, found through /proc.
// After fork.
void for_each_child(void (*visit)(pid_t child, void* context), void* context);

// Closes every descriptor from `first` on, but `keep`. After fork.
void close_from(int first, int keep = -1);
// Marks every descriptor from `first` on to close with the next exec. After fork.
void close_on_exec_from(int first);

}  // namespace pelkin
