#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>  // sigabbrev_np
#include <string>

#include "lib/fd_io.h"

namespace pelkin::digital_human {

namespace {
constexpr auto kKeeperPatience = std::chrono::seconds(3);
}

void ChildProcess::kill_and_reap() {
  if (reaped_ || pid_ <= 0) return;
  if (keeper_ && ::kill(pid_, SIGTERM) == 0) {
    const auto until = std::chrono::steady_clock::now() + kKeeperPatience;
    while (!try_reap() && std::chrono::steady_clock::now() < until) ::usleep(2000);
    if (reaped_) return;
  }
  // The group holds the child and whatever it started; the child is its leader.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  reaped_ = true;
  if (auto status = reap(pid_)) status_ = *status;
}

bool ChildProcess::try_reap() {
  if (reaped_) return true;
  auto ended = reap_if_ended(pid_);
  if (!ended) return false;
  reaped_ = true;
  status_ = ended->status;
  return true;
}

std::string describe_exit(int status) {
  if (WIFEXITED(status)) return "退出码 " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = ::sigabbrev_np(sig);
    return "信号 " + std::to_string(sig) + (name ? std::string("（SIG") + name + "）" : std::string());
  }
  return "状态 " + std::to_string(status);
}

namespace {

// What follows runs in the keeper, a forked child of a threaded process:
// only calls that allocate nothing.

// Ends the whole tree: orphans of a killed child come to this subreaper, so
// killing and reaping its own children round by round reaches every
// descendant, whatever session or group it moved to. Bounded to ~5 s.
void end_tree() {
  for (int round = 0; round < 500; ++round) {
    for_each_child([](pid_t child, void*) { ::kill(child, SIGKILL); }, nullptr);
    int status = 0;
    pid_t r;
    while ((r = reap_any_ended(status)) > 0) {
    }
    if (r < 0 && errno == ECHILD) return;
    timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// The keeper: starts the program as its only child, then waits for its end or
// for a request to end (SIGTERM, also its parent-death signal), ends whatever
// the program left, and ends as the program did.
[[noreturn]] void keep_tree(const ChildPlan& plan) {
  sigset_t watched;
  sigemptyset(&watched);
  for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, sig);
  ::sigprocmask(SIG_BLOCK, &watched, nullptr);
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) report_failure(plan.report, errno);
  // The program keeps the keeper's descriptors and group, and ends with it.
  ChildPlan run = plan;
  run.fds = nullptr;
  run.fd_count = 0;
  run.death_signal = SIGKILL;
  run.own_group = false;
  run.parent = ::getpid();
  run.instead_of_exec = nullptr;
  const pid_t program = fork_child(run);
  if (program < 0) report_failure(plan.report, errno);
  ::close(plan.report);
  int program_status = 0;
  bool program_ended = false;
  while (!program_ended) {
    int sig = ::sigwaitinfo(&watched, nullptr);
    if (sig < 0) continue;
    if (sig != SIGCHLD) break;
    int status = 0;
    pid_t r;
    while ((r = reap_any_ended(status)) > 0) {
      if (r == program) {
        program_status = status;
        program_ended = true;
      }
    }
  }
  end_tree();
  if (!program_ended || WIFEXITED(program_status)) _exit(program_ended ? WEXITSTATUS(program_status) : 0);
  const int sig = WTERMSIG(program_status);
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::kill(::getpid(), sig);
  _exit(128 + sig);
}

}  // namespace

Result<ChildProcess> spawn_child(const SpawnSpec& spec) {
  ProcessSpec process;
  process.argv.push_back(spec.program);
  process.argv.insert(process.argv.end(), spec.args.begin(), spec.args.end());
  process.env = spec.env;
  process.fds = {spec.stdin_fd, spec.stdout_fd, spec.stderr_fd};
  // Ends the child when the thread that started it goes away (the program's
  // workers live as long as the program). A keeper is asked to end its tree
  // instead, so that it still can.
  process.death_signal = spec.keep_tree ? SIGTERM : SIGKILL;
  process.own_group = true;
  if (spec.keep_tree) process.instead_of_exec = keep_tree;
  auto pid = TRY(start_process(process));
  return ChildProcess(pid, spec.keep_tree);
}

Result<Captured> run_captured(const std::string& program, const std::vector<std::string>& args,
                              std::chrono::milliseconds limit) {
  int out[2], err[2];
  UniqueFd null_in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(error_text());
  UniqueFd out_read(out[0]), out_write(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) return fail(error_text());
  UniqueFd err_read(err[0]), err_write(err[1]);

  auto child = TRY(spawn_child({program, args, environment_with({}), null_in.get(), out_write.get(), err_write.get()}));
  out_write = UniqueFd();
  err_write = UniqueFd();

  Captured captured;
  auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&captured.out, &captured.err};
  int open_streams = 2;
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(ms.count(), 0));
  };
  while (open_streams > 0) {
    if (left() == 0) return fail("timed out");  // the child is killed with its handle
    if (retrying([&] { return ::poll(fds, 2, left()); }) < 0) return fail(error_text());
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read_some(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, std::min(static_cast<std::size_t>(n), kMaxCapturedBytes - sinks[i]->size()));
      } else {
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  // Both streams are closed; the child is ending or has left a descendant
  // holding nothing of ours. Wait for it within what is left of the limit.
  while (!child.try_reap()) {
    if (std::chrono::steady_clock::now() >= deadline) return fail("timed out");
    ::usleep(5000);
  }
  return captured;
}

}  // namespace pelkin::digital_human
