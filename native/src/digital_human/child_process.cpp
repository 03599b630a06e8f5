#include "child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace pelkin::digital_human {

namespace {
constexpr auto kKeeperPatience = std::chrono::seconds(3);
}

void ChildProcess::reaped(int status) {
  reaped_ = true;
  status_ = status;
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
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  if (r == pid_) status_ = status;
}

bool ChildProcess::try_reap() {
  if (reaped_) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) reaped(status);
  if (r < 0 && errno == ECHILD) reaped_ = true;
  return reaped_;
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

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& o : overrides) replaced = replaced || name_of(o) == name_of(entry);
    if (!replaced) env.push_back(std::move(entry));
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

namespace {

// Closes every descriptor from `from` on except `keep`.
void close_descriptors_from(int from, int keep, int max_fd) {
  auto close_span = [max_fd](unsigned lo, unsigned hi) {
    if (lo > hi) return;
    if (::close_range(lo, hi, 0) == 0) return;
    for (unsigned fd = lo; fd <= hi && fd < static_cast<unsigned>(max_fd); ++fd) ::close(static_cast<int>(fd));
  };
  close_span(static_cast<unsigned>(from), static_cast<unsigned>(keep - 1));
  close_span(static_cast<unsigned>(keep + 1), ~0U);
}

// What follows runs in a forked child of a threaded process: only
// async-signal-safe calls, no allocation.

bool parse_pid(const char* text, pid_t& out) {
  if (!*text) return false;
  long v = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || v > 100000000) return false;
    v = v * 10 + (*c - '0');
  }
  out = static_cast<pid_t>(v);
  return true;
}

// The parent of `pid` from /proc/<pid>/stat, or -1.
pid_t parent_of(pid_t pid) {
  char path[32] = "/proc/";
  char digits[16];
  int n = 0;
  for (pid_t v = pid; v > 0 && n < 15; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* tail = "/stat"; *tail;) path[at++] = *tail++;
  path[at] = 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[256];
  ssize_t got = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (got <= 0) return -1;
  buf[got] = 0;
  // "pid (comm) S ppid ...": the name may hold anything, so the last ")" ends it.
  char* close_paren = nullptr;
  for (char* c = buf; *c; ++c)
    if (*c == ')') close_paren = c;
  if (!close_paren || close_paren[1] != ' ' || !close_paren[2] || close_paren[3] != ' ') return -1;
  long v = 0;
  for (char* c = close_paren + 4; *c >= '0' && *c <= '9'; ++c) v = v * 10 + (*c - '0');
  return static_cast<pid_t>(v);
}

// SIGKILL to every process whose parent is this one; true when one was found.
bool kill_own_children() {
  int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const pid_t self = ::getpid();
  bool found = false;
  alignas(dirent64) char buf[8192];
  for (;;) {
    long got = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (got <= 0) break;
    for (long off = 0; off < got;) {
      auto* entry = reinterpret_cast<dirent64*>(buf + off);
      off += entry->d_reclen;
      pid_t pid = 0;
      if (parse_pid(entry->d_name, pid) && parent_of(pid) == self) {
        ::kill(pid, SIGKILL);
        found = true;
      }
    }
  }
  ::close(dir);
  return found;
}

// Ends the whole tree: orphans of a killed child come to this subreaper, so
// killing and reaping its own children round by round reaches every
// descendant, whatever session or group it moved to. Bounded to ~5 s.
void end_tree() {
  for (int round = 0; round < 500; ++round) {
    kill_own_children();
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(-1, &status, WNOHANG)) > 0) {
    }
    if (r < 0 && errno == ECHILD) return;
    timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// The keeper: starts the program as its only child, then waits for its end or
// for a request to end (SIGTERM, also its parent-death signal), ends whatever
// the program left, and ends as the program did.
[[noreturn]] void keep_tree(char* const argv[], char* const envp[], int report_fd) {
  sigset_t watched;
  sigemptyset(&watched);
  for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, sig);
  ::sigprocmask(SIG_BLOCK, &watched, nullptr);
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) _exit(127);
  const pid_t program = ::fork();
  if (program < 0) {
    int err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    _exit(127);
  }
  if (program == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execve(argv[0], argv, envp);
    int err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    _exit(127);
  }
  ::close(report_fd);
  int program_status = 0;
  bool program_ended = false;
  while (!program_ended) {
    int sig = ::sigwaitinfo(&watched, nullptr);
    if (sig < 0) continue;
    if (sig != SIGCHLD) break;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(-1, &status, WNOHANG)) > 0) {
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
  // Everything the child needs is prepared here: after fork, in a threaded
  // process, only async-signal-safe calls may run before exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(spec.program.c_str()));
  for (const auto& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  rlimit limit{};
  int max_fd = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
                   : 1 << 16;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd report_read(report[0]), report_write(report[1]);
  const int sources[3] = {spec.stdin_fd, spec.stdout_fd, spec.stderr_fd};
  const pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) return fail(std::strerror(errno));
  if (pid == 0) {
    int err = 0;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Ends the child when the thread that started it goes away (the program's
    // workers live as long as the program).
    // A keeper is asked to end its tree instead, so that it still can.
    if (::prctl(PR_SET_PDEATHSIG, spec.keep_tree ? SIGTERM : SIGKILL) != 0 || ::getppid() != parent) _exit(127);
    ::setpgid(0, 0);
    // Move the sources out of 0..2 first, so one dup2 cannot clobber another.
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = sources[i] >= 0 ? ::fcntl(sources[i], F_DUPFD_CLOEXEC, 3) : -1;
    for (int i = 0; i < 3 && err == 0; ++i)
      if (sources[i] >= 0 && (moved[i] < 0 || ::dup2(moved[i], i) < 0)) err = errno;
    if (err == 0) {
      close_descriptors_from(3, report[1], max_fd);
      if (spec.keep_tree) keep_tree(argv.data(), envp.data(), report[1]);
      ::execve(argv[0], argv.data(), envp.data());
      err = errno;
    }
    (void)!::write(report[1], &err, sizeof err);
    _exit(127);
  }
  ::setpgid(pid, pid);  // also set here, so the group exists whichever runs first
  report_write = UniqueFd();
  int child_error = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  ChildProcess child(pid, spec.keep_tree);
  if (n > 0) {
    child.kill_and_reap();
    return fail(std::strerror(child_error));
  }
  return child;
}

Result<Captured> run_captured(const std::string& program, const std::vector<std::string>& args,
                              std::chrono::milliseconds limit) {
  int out[2], err[2];
  UniqueFd null_in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd out_read(out[0]), out_write(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd err_read(err[0]), err_write(err[1]);

  auto child = spawn_child({program, args, environment_with({}), null_in.get(), out_write.get(), err_write.get()});
  if (!child) return std::move(child).take_error();
  out_write = UniqueFd();
  err_write = UniqueFd();

  Captured captured;
  auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&captured.out, &captured.err};
  int open_streams = 2;
  while (open_streams > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("timed out");  // the child is killed with its handle
    int r = ::poll(fds, 2, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail(std::strerror(errno));
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  // Both streams are closed; the child is ending or has left a descendant
  // holding nothing of ours. Wait for it within what is left of the limit.
  while (!child->try_reap()) {
    if (std::chrono::steady_clock::now() >= deadline) return fail("timed out");
    ::usleep(5000);
  }
  return captured;
}

}  // namespace pelkin::digital_human
