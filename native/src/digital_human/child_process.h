#pragma once
// Child processes started without a shell: an argument vector, chosen
// standard streams, every other descriptor of this process closed, a process
// group of their own, and a parent-death signal so that they never outlive
// the program. The owner ends the whole group and reaps the child. A child
// whose whole tree must stay accountable runs under a keeper process that
// adopts every orphan of the tree (a child subreaper) and ends them all.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "lib/process.h"
#include "lib/unique_fd.h"

namespace pelkin::digital_human {

class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid, bool keeper = false) : pid_(pid), keeper_(keeper) {}
  ChildProcess(ChildProcess&& other) noexcept
      : pid_(other.pid_), keeper_(other.keeper_), reaped_(other.reaped_), status_(other.status_) {
    other.reaped_ = true;
  }
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess() { kill_and_reap(); }

  // The keeper's id for a kept tree: it ends as the program it runs ends,
  // with the same exit status or signal.
  pid_t pid() const { return pid_; }
  // Unless it was reaped: a keeper is asked to end its tree first (bounded);
  // then SIGKILL to the child's whole process group, and a wait for it.
  // Failures of either are ignored.
  void kill_and_reap();
  // Reaps the child if it has ended; true when it has.
  bool try_reap();
  // The wait status, once reaped by this handle.
  std::optional<int> wait_status() const { return status_; }

 private:
  pid_t pid_;
  bool keeper_;
  bool reaped_ = false;
  std::optional<int> status_;
};

// "退出码 N" or "信号 N（SIGNAME）" for a wait status.
std::string describe_exit(int wait_status);

struct SpawnSpec {
  std::string program;            // absolute path, run as it is (no search)
  std::vector<std::string> args;  // argv[1..]
  std::vector<std::string> env;   // "NAME=value" entries, the child's whole environment
  int stdin_fd = -1;              // -1: inherited
  int stdout_fd = -1;
  int stderr_fd = -1;
  bool keep_tree = false;  // run under a keeper that ends every descendant with it
};

// Starts the child; the error is the system's text for why it could not run.
Result<ChildProcess> spawn_child(const SpawnSpec& spec);

struct Captured {
  std::string out;
  std::string err;
};

// What is kept of each stream of a captured run: a version line is short, and
// a program on PATH that floods its output must not grow the program's memory.
inline constexpr std::size_t kMaxCapturedBytes = 64 * 1024;

// Runs `program args...` with an empty standard input and collects the first
// kMaxCapturedBytes of each output stream, reading on to their end. A child
// still running after `limit` is killed; that and a failure to start are errors.
Result<Captured> run_captured(const std::string& program, const std::vector<std::string>& args,
                              std::chrono::milliseconds limit);

}  // namespace pelkin::digital_human
