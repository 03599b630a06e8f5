#pragma once
// One open, authenticated SSH session, shared by the session table and by the
// remote commands running on it. libssh sessions are not thread-safe, so every
// libssh call on one is made under its lock; nobody holds that lock while
// waiting for the network. One reader at a time waits on the socket, then
// processes what arrived for every channel (their callbacks fill each command's
// own state) and wakes the other waiters, so a long terminal command and a
// metrics round share the session without blocking each other.
#include <libssh/libssh.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace pelkin::ssh {

using SteadyTime = std::chrono::steady_clock::time_point;

class Session {
 public:
  // Takes a connected, authenticated session in non-blocking mode.
  explicit Session(ssh_session ssh);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  enum class Wait { ready, closed, lost, timed_out };

  // Calls `ready` with the lock held (it may make libssh calls) until it
  // returns true, processing arriving packets in between. Ends early when the
  // session is closed or its connection lost, or when `deadline` passes.
  Wait wait_until(const std::function<bool(ssh_session)>& ready, std::optional<SteadyTime> deadline);

  // Runs `body` with the lock held, unless the session is closed: after a close
  // the session's channels are gone and must not be touched.
  void with_lock(const std::function<void(ssh_session)>& body);

  // Sends the disconnect message without waiting for the peer and ends every wait.
  void close();

  // The connection ended without a close of ours: the server or the network
  // dropped it, or it stopped answering keep-alives.
  bool lost() const;

  // Called at every keep-alive interval: a session that heard nothing from the
  // server since the last call sends a keep-alive request; after `max_missed`
  // silent intervals in a row it ends itself.
  void keep_alive(int max_missed);

 private:
  using Lock = std::unique_lock<std::mutex>;
  bool usable() const;  // lock held
  void process_input(Lock& lock, SteadyTime until);

  mutable std::mutex mutex_;  // guards ssh_, event_ and the fields below, and every channel of the session
  std::condition_variable progress_;
  ssh_session ssh_;
  ssh_event event_;
  int wake_fd_;  // close() ends the reader's wait on the socket
  bool closed_ = false;
  bool lost_ = false;  // ended by the keep-alive check
  bool reading_ = false;
  std::uint64_t rounds_ = 0;  // input rounds processed; waiters watch it change
  int missed_ = 0;
  SteadyTime last_check_ = std::chrono::steady_clock::now();
};

}  // namespace pelkin::ssh
