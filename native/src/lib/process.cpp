/*
 * Starts children by fork and exec and learns through a close-on-exec pipe whether the exec
 * worked. start_process builds the argument lists, the plan and the pipe, then forks; the child
 * arranges signals, parentage and descriptors, and then execs, runs the given function or writes
 * its errno to the pipe. The parent reads that pipe: end of file means success, a number means
 * failure. The reaping, /proc and descriptor helpers use only system calls and stack buffers, so
 * they can run after a fork.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string_view>

#include "base/whole_number.h"
#include "fd_io.h"
#include "unique_fd.h"

extern char** environ;

namespace pelkin {

namespace {

// The highest descriptor number worth trying one by one, where the kernel
// cannot act on a whole range.
unsigned descriptor_limit() {
  rlimit limit{};
  // Bounded at 65536, since an unlimited or huge limit would make the loops that use it crawl.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (1u << 16))
    return 1u << 16;
  return static_cast<unsigned>(limit.rlim_cur);
}

void close_span(unsigned first, unsigned last) {
  if (first > last) return;
  if (::close_range(first, last, 0) == 0) return;
  // Reached when the kernel refuses close_range; with last at ~0u it is the limit that ends the
  // loop.
  for (unsigned fd = first, end = descriptor_limit(); fd <= last && fd < end; ++fd) ::close(static_cast<int>(fd));
}

bool parse_pid(const char* text, pid_t& out) {
  auto value = whole_number<std::uint32_t>(text);
  // A value above 2147483647 would turn negative as a pid_t.
  if (!value || *value > static_cast<std::uint32_t>(INT_MAX)) return false;
  out = static_cast<pid_t>(*value);
  return true;
}

// The parent of `pid` from /proc/<pid>/stat, or -1.
pid_t parent_of(pid_t pid) {
  char path[32] = "/proc/";
  char digits[16];
  int n = 0;
  // Digits come out last first, so pid 123 is stored as 321 and copied back in reverse; done by
  // hand since this allocates nothing.
  for (pid_t v = pid; v > 0 && n < 15; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* tail = "/stat"; *tail;) path[at++] = *tail++;
  path[at] = 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[256];
  ssize_t got = read_some(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (got <= 0) return -1;
  buf[got] = 0;
  // "pid (comm) S ppid ...": the name may hold anything, so the last ")" ends it.
  char* close_paren = nullptr;
  for (char* c = buf; *c; ++c)
    if (*c == ')') close_paren = c;
  if (!close_paren || close_paren[1] != ' ' || !close_paren[2] || close_paren[3] != ' ') return -1;
  long v = 0;
  // From "12 (a) b) S 7 ..." this reads 7.
  for (char* c = close_paren + 4; *c >= '0' && *c <= '9'; ++c) v = v * 10 + (*c - '0');
  return static_cast<pid_t>(v);
}

// The null-ended list of pointers that exec takes; they point into `texts`.
std::vector<char*> exec_list(const std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (const auto& t : texts) list.push_back(const_cast<char*>(t.c_str()));
  list.push_back(nullptr);
  return list;
}

[[noreturn]] void run_child(const ChildPlan& plan) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  if (plan.detached) {
    // The middle process exits at once, so the inner one is reparented and start_process has only
    // the middle one to reap.
    pid_t inner = ::fork();
    if (inner < 0) report_failure(plan.report, errno);
    if (inner > 0) ::_exit(0);
  } else if (plan.death_signal != 0) {
    if (::prctl(PR_SET_PDEATHSIG, plan.death_signal) != 0) report_failure(plan.report, errno);
    // The death signal covers only a parent that ends after prctl, so one that ended between fork
    // and prctl shows up as a changed parent id.
    if (::getppid() != plan.parent) ::_exit(127);  // the thread that started it is gone already
  }
  if (plan.own_group) ::setpgid(0, 0);

  // The report and every source move above the child's slots first, so that
  // filling one slot cannot clobber another's source.
  ChildPlan here = plan;
  const int count = static_cast<int>(plan.fd_count);
  const int above = count > 3 ? count : 3;
  if (here.report < above && (here.report = ::fcntl(plan.report, F_DUPFD_CLOEXEC, above)) < 0) ::_exit(127);
  int moved[kMaxChildFds];
  for (int i = 0; i < count; ++i) {
    // With fds {5, 0}, filling slot 0 from 5 directly would destroy the 0 that slot 1 needs; here
    // both are first copied to 3 or higher.
    moved[i] = plan.fds[i] >= 0 ? ::fcntl(plan.fds[i], F_DUPFD_CLOEXEC, above) : -1;
    if (plan.fds[i] >= 0 && moved[i] < 0) report_failure(here.report, errno);
  }
  for (int i = 0; i < count; ++i) {
    // dup2 clears close-on-exec on the slot, so it survives the exec.
    if (moved[i] >= 0 && ::dup2(moved[i], i) < 0) report_failure(here.report, errno);
    if (moved[i] < 0 && i >= 3) ::close(i);
  }
  // Closes the moved copies too, which matters when no exec follows to do it.
  close_from(above, here.report);
  if (plan.instead_of_exec) {
    (*plan.instead_of_exec)(here);
    ::_exit(0);
  }
  ::execve(plan.argv[0], plan.argv, plan.envp);
  report_failure(here.report, errno);
}

}  // namespace

// Inherited entries whose name is overridden are dropped and the overrides appended: PATH=/bin
// with an override PATH=/opt leaves only PATH=/opt.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string_view name = name_of(*e);
    bool replaced = false;
    for (const auto& o : overrides) replaced = replaced || name_of(o) == name;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

Error exec_program(const std::string& path, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  auto args = exec_list(argv), envp = exec_list(env);
  ::execve(path.c_str(), args.data(), envp.data());
  return fail(error_text());
}

Result<pid_t> start_process(const ProcessSpec& spec) {
  if (spec.fds.size() > kMaxChildFds)
    return fail("a child process is handed at most " + std::to_string(kMaxChildFds) + " descriptors");
  if (spec.argv.empty() && !spec.instead_of_exec) return fail("no program to start");
  // Everything the child needs is made here: after the fork only calls that
  // allocate nothing may run before the exec.
  auto argv = exec_list(spec.argv);
  auto envp = spec.env ? exec_list(*spec.env) : std::vector<char*>();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(error_text());
  UniqueFd report_read(report[0]), report_write(report[1]);
  const ChildPlan plan{.argv = argv.data(),
                       .envp = spec.env ? envp.data() : environ,
                       .fds = spec.fds.data(),
                       .fd_count = spec.fds.size(),
                       .death_signal = spec.death_signal,
                       .own_group = spec.own_group,
                       .detached = spec.detached,
                       .parent = ::getpid(),
                       .report = report[1],
                       .instead_of_exec = spec.instead_of_exec ? &spec.instead_of_exec : nullptr};
  pid_t pid = fork_child(plan);
  // Closing the write end below may change errno.
  const int fork_error = errno;
  // While this process holds a write end, the read below would never see end of file.
  report_write = UniqueFd();
  if (pid < 0) return fail(error_text(fork_error));
  if (spec.detached) {
    (void)reap(pid);  // the one in the middle, which ends at once
  } else if (spec.own_group) {
    ::setpgid(pid, pid);  // also here, so that the group exists whichever runs first
  }

  int child_error = 0;
  // Nothing read means the exec closed the pipe. For a program that does not exist, the child
  // writes ENOENT and its bytes arrive here instead.
  if (read_some(report_read.get(), &child_error, sizeof child_error) <= 0) return spec.detached ? 0 : pid;
  if (!spec.detached) {
    if (spec.own_group) ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    (void)reap(pid);
  }
  return fail(error_text(child_error));
}

pid_t fork_child(const ChildPlan& plan) {
  pid_t pid = ::fork();
  if (pid == 0) run_child(plan);
  return pid;
}

void report_failure(int report, int number) {
  (void)!::write(report, &number, sizeof number);
  ::_exit(127);
}

std::optional<int> reap(pid_t pid) {
  int status = 0;
  if (retrying([&] { return ::waitpid(pid, &status, 0); }) == pid) return status;
  return std::nullopt;
}

std::optional<Ended> reap_if_ended(pid_t pid) {
  int status = 0;
  pid_t r = retrying([&] { return ::waitpid(pid, &status, WNOHANG); });
  if (r == pid) return Ended{status};
  // ECHILD means pid is no child to wait for, so it counts as ended with its status unknown; a
  // result of 0 means it still runs.
  if (r < 0 && errno == ECHILD) return Ended{};
  return std::nullopt;
}

pid_t reap_any_ended(int& status) {
  return retrying([&] { return ::waitpid(-1, &status, WNOHANG); });
}

void for_each_child(void (*visit)(pid_t child, void* context), void* context) {
  int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const pid_t self = ::getpid();
  alignas(dirent64) char buf[8192];
  for (;;) {
    // The raw call fills a stack buffer, where opendir would allocate.
    long got = retrying([&] { return ::syscall(SYS_getdents64, dir, buf, sizeof buf); });
    if (got <= 0) break;
    for (long off = 0; off < got;) {
      auto* entry = reinterpret_cast<dirent64*>(buf + off);
      off += entry->d_reclen;
      pid_t pid = 0;
      if (parse_pid(entry->d_name, pid) && parent_of(pid) == self) visit(pid, context);
    }
  }
  ::close(dir);
}

void close_from(int first, int keep) {
  const auto from = static_cast<unsigned>(first);
  if (keep < first) {
    close_span(from, ~0u);
    return;
  }
  // close_from(3, 7) closes 3 to 6 and 8 upward; with keep at 3 the first span is 3 to 2, which
  // close_span skips.
  close_span(from, static_cast<unsigned>(keep) - 1);
  close_span(static_cast<unsigned>(keep) + 1, ~0u);
}

void close_on_exec_from(int first) {
  // A kernel may know close_range but not this flag, hence the loop.
  if (::close_range(static_cast<unsigned>(first), ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (unsigned fd = static_cast<unsigned>(first), end = descriptor_limit(); fd < end; ++fd)
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

}  // namespace pelkin
