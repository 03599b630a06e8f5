#pragma once
// The OpenSSH client as the benchmark's yardstick: one multiplexed master
// connection per host, started before anything is timed, and each command
// run by a client process that hands it to that master.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ssh/host.h"

extern char** environ;

namespace pelkin::ssh::testing {

struct Run {
  int status = -1;     // as waitpid gives it
  std::string output;  // standard output and standard error, in arrival order
};

// Runs /usr/bin/ssh with `args`, its standard output and error in one pipe,
// for at most `limit`; a client still running then is killed.
inline Run run_ssh(const std::vector<std::string>& args, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  std::vector<char*> argv;
  static char program[] = "/usr/bin/ssh";
  argv.push_back(program);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  Run run;
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return run;
  }
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    char buf[4096];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::waitpid(pid, &run.status, 0);
  return run;
}

// One master connection to the host of `host`, authenticated with its key
// file, and closed (by its process id) when this ends.
class OpenSshMaster {
 public:
  OpenSshMaster(const SshHost& host, const std::filesystem::path& dir)
      : socket_((dir / ("cm-" + host.id)).string()),
        options_{"-F", "/dev/null",  "-o", "BatchMode=yes", "-S", socket_, "-p", std::to_string(host.port),
                 "-l", host.username},
        host_(host.host) {
    std::vector<std::string> args = {"-F", "/dev/null",
                                     "-o", "ControlMaster=yes",
                                     "-o", "ControlPath=" + socket_,
                                     "-o", "ControlPersist=yes",
                                     "-o", "BatchMode=yes",
                                     "-o", "IdentitiesOnly=yes",
                                     "-o", "IdentityFile=" + host.private_key_path.value_or(""),
                                     "-o", "UserKnownHostsFile=" + (dir / "known_hosts").string(),
                                     "-o", "GlobalKnownHostsFile=/dev/null",
                                     "-o", "StrictHostKeyChecking=accept-new",
                                     "-p", std::to_string(host.port),
                                     "-l", host.username,
                                     "-N", "-f",
                                     "--", host.host};
    // With ControlPersist the client goes to the background once it is
    // authenticated: its foreground process ends when the master is ready.
    if (auto started = run_ssh(args); started.status != 0) {
      failure_ = started.output;
      return;
    }
    auto checked = run_ssh(args_for({"-O", "check"}, {}));
    auto at = checked.output.find("pid=");
    if (at == std::string::npos) {
      failure_ = checked.output;
      return;
    }
    pid_ = std::stoi(checked.output.substr(at + 4));
  }
  ~OpenSshMaster() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);  // not our child: wait (bounded) for it to be gone
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  OpenSshMaster(const OpenSshMaster&) = delete;
  OpenSshMaster& operator=(const OpenSshMaster&) = delete;

  bool ready() const { return pid_ > 0; }
  const std::string& failure() const { return failure_; }

  // The command line run through the master, as a client process would.
  Run exec(const std::string& command) const { return run_ssh(args_for({}, command)); }

 private:
  std::vector<std::string> args_for(const std::vector<std::string>& extra, std::optional<std::string> command) const {
    auto args = options_;
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--");  // nothing after the host is read as an option
    args.push_back(host_);
    if (command) args.push_back(*command);
    return args;
  }

  std::string socket_;
  std::vector<std::string> options_;  // how a client reaches the master
  std::string host_;
  pid_t pid_ = 0;
  std::string failure_;
};

}  // namespace pelkin::ssh::testing
