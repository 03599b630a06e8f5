#pragma once
// A real OpenSSH server on loopback for the tests, started by
// fixtures/start_sshd.sh in a temporary directory of its own and stopped by its pid.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ssh/host.h"

namespace pelkin::ssh::testing {

inline std::filesystem::path fixtures_dir() {
  return std::filesystem::path(PELKIN_SOURCE_ROOT) / "native/tests/ssh/fixtures";
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A loopback port nobody listens on right now.
inline std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A temporary directory removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/pelkin-ssh-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestSshd {
 public:
  // `max_sessions`: the channels the server allows a connection; 0 keeps the stock server's 10.
  explicit TestSshd(int max_sessions = 0) : max_sessions_(max_sessions) {
    for (int attempt = 0; attempt < 3 && pid_ == 0; ++attempt) try_start(free_port(), "host_ed25519");
    if (pid_ == 0) throw std::runtime_error("sshd did not start: " + failure_);
  }
  ~TestSshd() { stop(); }

  // The same directory and port, serving another host key.
  void restart(const std::string& host_key) {
    stop();
    try_start(port_, host_key);
    if (pid_ == 0) throw std::runtime_error("sshd did not restart: " + failure_);
  }

  std::uint16_t port() const { return port_; }

  // Signals the server's processes of every open connection (SIGSTOP freezes
  // them with the TCP connection still up; SIGKILL drops the connections).
  void signal_connections(int signal) const { signal_descendants(pid_, signal); }
  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path key(const std::string& name) const { return dir() / "keys" / name; }
  std::string log() const { return read_text(dir() / "sshd.log"); }

  // How often the log holds `text`.
  std::size_t log_count(const std::string& text) const {
    std::string all = log();
    std::size_t n = 0;
    for (auto p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
    return n;
  }

  // Waits (bounded) until the log holds `text` `times` times.
  bool log_shows(const std::string& text, std::size_t times = 1,
                 std::chrono::milliseconds within = std::chrono::seconds(5)) const {
    auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      if (log_count(text) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  SshHost host(const std::string& user, const std::string& id = "h1") const {
    SshHost h;
    h.id = id;
    h.name = "test " + user;
    h.host = "127.0.0.1";
    h.port = port_;
    h.username = user;
    h.auth_type = "password";
    return h;
  }
  SshHost password_host(const std::string& id = "h1") const {
    auto h = host("pkt_pw", id);
    h.password = "pkt-secret";
    return h;
  }
  SshHost key_host(const std::string& user, const std::string& key_name, const std::string& id = "h1") const {
    auto h = host(user, id);
    h.auth_type = "key";
    h.private_key_path = key(key_name).string();
    return h;
  }

 private:
  void try_start(std::uint16_t port, const std::string& host_key) {
    std::string command = "SSHD_OWNER_PID=" + std::to_string(::getpid()) +
                          " SSHD_MAX_SESSIONS=" + std::to_string(max_sessions_) + " timeout 60 " +
                          (fixtures_dir() / "start_sshd.sh").string() + " " + dir().string() + " " +
                          std::to_string(port) + " " + host_key + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    ::pclose(out);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    if (!values.contains("SSHD_PID")) {
      failure_ = text;
      return;
    }
    pid_ = std::stoi(values["SSHD_PID"]);
    port_ = port;
  }

  // Parents before their children, gathered first: a session process must die before the
  // shell under it can end the command and have its exit reported as a success.
  static void signal_descendants(pid_t parent, int signal) {
    std::vector<pid_t> tree;
    gather_descendants(parent, tree);
    for (pid_t pid : tree) ::kill(pid, signal);
  }

  static void gather_descendants(pid_t parent, std::vector<pid_t>& tree) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::string stat = read_text(entry.path() / "stat");
      auto paren = stat.rfind(')');
      if (paren == std::string::npos || paren + 2 >= stat.size()) continue;
      std::istringstream fields(stat.substr(paren + 2));
      std::string state;
      pid_t ppid = 0;
      fields >> state >> ppid;
      if (ppid != parent || state == "Z") continue;
      pid_t child = std::stoi(entry.path().filename());
      tree.push_back(child);
      gather_descendants(child, tree);
    }
  }

  // The server is not our child (the script started it), so wait for it to be gone or a zombie.
  void stop() {
    if (pid_ == 0) return;
    signal_descendants(pid_, SIGKILL);
    ::kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      std::string stat = read_text("/proc/" + std::to_string(pid_) + "/stat");
      auto paren = stat.rfind(')');
      if (stat.empty() || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = 0;
  }

  int max_sessions_;
  TempDir dir_;
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
  std::string failure_;
};

}  // namespace pelkin::ssh::testing
