#pragma once
// One open, authenticated SSH session, shared by the session table and by the
// remote commands running on it. libssh sessions are not thread-safe, so every
// libssh call on one is made under its lock; nobody holds that lock while
// waiting for the network. The session's own reader thread waits on its socket
// and carries every command on it forward (a Job each), so a command that never
// ends holds its channel and this reader, and no worker of anyone's.
#include <libssh/libssh.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "lib/unique_fd.h"

namespace pelkin::ssh {

using SteadyTime = std::chrono::steady_clock::time_point;

// Channels whose opening the server has not answered yet. libssh addresses a
// channel's end to the id the server confirmed it with, which is 0 until then:
// ending such a channel ends the server's channel 0, another command's, and the
// server drops the whole connection for the stray end. So a job done with a
// channel still opening leaves it here, and it is let go once the server has
// answered: closed when confirmed, freed when refused. Used with the session
// lock held.
class OpeningChannels {
 public:
  OpeningChannels() = default;
  OpeningChannels(const OpeningChannels&) = delete;
  OpeningChannels& operator=(const OpeningChannels&) = delete;

  void keep(ssh_channel channel) { channels_.push_back(channel); }
  // Lets go of those the server has answered by now.
  void settle();
  // The session was disconnected, which freed every channel of it.
  void forget() { channels_.clear(); }

 private:
  std::vector<ssh_channel> channels_;
};

// A libssh session, disconnected and freed with its owner.
struct SshFree {
  void operator()(ssh_session s) const {
    ssh_disconnect(s);
    ssh_free(s);
  }
};
using SshHandle = std::unique_ptr<std::remove_pointer_t<ssh_session>, SshFree>;

class Session {
 public:
  // Work the reader carries forward, such as one command on its channel. Every
  // call but `finish` is made with the session lock held, so it may use libssh.
  class Job {
   public:
    virtual ~Job() = default;
    // Goes on with what has arrived; true once the job is over. A channel it is
    // done with while the server has not answered its opening goes to `opening`.
    virtual bool advance(ssh_session s, OpeningChannels& opening, SteadyTime now) = 0;
    // The session ended first: closed by us, or its connection lost. Its
    // channels still exist, and this is the job's last use of them; the
    // session's disconnect frees one still opening.
    virtual void end(bool lost) = 0;
    // When `advance` must run even if nothing arrives.
    virtual std::optional<SteadyTime> due() const = 0;
    // Once the job is over, without the lock: hands its result on. A job must
    // not own its session: the session's last owner joins the reader.
    virtual void finish() = 0;
  };

  // Takes a connected, authenticated session in non-blocking mode and starts
  // its reader; fails when what the reader waits on cannot be made or the
  // reader cannot start (the connection then ends here).
  static Result<std::shared_ptr<Session>> open(SshHandle ssh);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Takes its first step at once; a session that has ended ends the job here.
  void start(std::unique_ptr<Job> job);

  // Sends the disconnect message without waiting for the peer and ends every job.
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
  using Jobs = std::vector<std::unique_ptr<Job>>;
  Session(ssh_session ssh, ssh_event event, UniqueFd wake);
  bool usable() const;  // lock held
  Status start_reader();
  void read_loop();
  Jobs end_jobs(bool lost);                    // lock held; the caller finishes them
  static void finish(Lock& lock, Jobs& over);  // without the lock
  void wake();

  mutable std::mutex mutex_;  // guards ssh_, event_, every channel of the session and the fields below
  ssh_session ssh_;
  ssh_event event_;
  UniqueFd wake_;  // a new job or a close ends the reader's wait on the socket
  bool closed_ = false;
  bool lost_ = false;  // ended by the keep-alive check
  Jobs jobs_;
  OpeningChannels opening_;
  int missed_ = 0;
  SteadyTime last_check_ = std::chrono::steady_clock::now();
  std::thread reader_;  // last: it uses everything above
};

}  // namespace pelkin::ssh
