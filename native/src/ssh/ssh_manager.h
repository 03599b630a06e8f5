#pragma once
// The SSH manager: saved hosts, the table of open sessions, and opening,
// testing and closing connections.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_store.h"
#include "known_hosts.h"
#include "lib/worker_pool.h"
#include "session.h"

namespace pelkin::ssh {

// Bounds on every wait on a server.
struct SshTimeouts {
  std::chrono::milliseconds connect{10000};  // resolve, TCP connect, key exchange and host-key check
  std::chrono::milliseconds request{10000};  // each authentication request, channel open, exec reply
  std::chrono::milliseconds keep_alive_interval{15000};
  int keep_alive_max = 3;                          // silent intervals before a session ends itself
  std::chrono::milliseconds metric_command{5000};  // each metric command line
};

// Connects, checks the server's key and authenticates; the failure is the user-facing text.
Result<SshHandle> authenticated_connection(const SshHost& host, KnownHosts& known_hosts, const SshTimeouts& timeouts);
// The same, made a session of its own with its reader.
Result<std::shared_ptr<Session>> open_session(const SshHost& host, KnownHosts& known_hosts,
                                              const SshTimeouts& timeouts);

// "~/" at the start of a key path is the user's home directory.
std::filesystem::path expand_home(const std::string& path);

class SshManager {
 public:
  // The known-hosts file lives beside the host file.
  SshManager(HostStore store, SshTimeouts timeouts = {});
  ~SshManager();
  SshManager(const SshManager&) = delete;
  SshManager& operator=(const SshManager&) = delete;

  const SshTimeouts& timeouts() const { return timeouts_; }

  std::vector<SshHost> list_hosts();
  Status save_host(SshHost host);
  Status delete_host(const std::string& id);

  Status connect(const SshHost& host);
  Result<std::string> test_connection(const SshHost& host);
  void disconnect(const std::string& id);

  // Whether the table holds a session for the host, its connection lost or not.
  bool holds_session(const std::string& id);
  // The host's session, unless there is none or its connection is lost: a lost
  // one is dropped from the table and closed.
  std::shared_ptr<Session> session(const std::string& id);

  // The workers of connects, tests and metric rounds, whose every wait is
  // bounded: a silent server never holds the shared ones. A remote command
  // waits for its end on its session's reader, not here.
  WorkerPool& lane() { return lane_; }
  // Each saved host's id in list order, with whether a live session is held for it.
  std::vector<std::pair<std::string, bool>> status();

 private:
  std::shared_ptr<Session> take_session(const std::string& id);  // sessions lock held
  // Removes and closes `session` if its connection was lost and the table
  // still holds it under `id`.
  void drop_if_lost(const std::string& id, const std::shared_ptr<Session>& session);
  void keep_alive_loop();

  // Lock order: hosts_mutex_ before sessions_mutex_; nobody holding the
  // sessions lock waits for the hosts lock, and neither is held while waiting
  // on the network.
  std::mutex hosts_mutex_;  // guards store_ and the host file
  HostStore store_;
  std::mutex sessions_mutex_;  // guards sessions_
  std::map<std::string, std::shared_ptr<Session>> sessions_;

  KnownHosts known_hosts_;
  SshTimeouts timeouts_;

  std::mutex stop_mutex_;  // guards stopping_
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread keep_alive_thread_;
  WorkerPool lane_{64};  // last: its tasks use everything above
};

}  // namespace pelkin::ssh
