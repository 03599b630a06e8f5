#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pelkin::digital_human {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void ChildProcess::kill_and_reap() {
  if (reaped_ || pid_ <= 0) return;
  // The group holds the child and whatever it started; the child is its leader.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

bool ChildProcess::try_reap() {
  if (reaped_) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
  return reaped_;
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
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) _exit(127);
    ::setpgid(0, 0);
    // Move the sources out of 0..2 first, so one dup2 cannot clobber another.
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = sources[i] >= 0 ? ::fcntl(sources[i], F_DUPFD_CLOEXEC, 3) : -1;
    for (int i = 0; i < 3 && err == 0; ++i)
      if (sources[i] >= 0 && (moved[i] < 0 || ::dup2(moved[i], i) < 0)) err = errno;
    if (err == 0) {
      close_descriptors_from(3, report[1], max_fd);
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
  ChildProcess child(pid);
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
