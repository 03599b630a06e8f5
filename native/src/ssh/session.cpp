#include "session.h"

#include <libssh/server.h>  // ssh_send_keepalive serves clients too
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace pelkin::ssh {

namespace {

// How long one reader waits on the socket before everyone re-checks their deadlines.
constexpr auto read_slice = std::chrono::milliseconds(250);

// The kernel dates receipts in clock ticks: an answer that came just after the
// last check must not look older than it.
constexpr auto receipt_clock_step = std::chrono::milliseconds(20);

// Milliseconds since the kernel last received data on the connection.
std::optional<std::uint32_t> quiet_for(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return std::nullopt;
  return info.tcpi_last_data_recv;
}

}  // namespace

Session::Session(ssh_session ssh)
    : ssh_(ssh), event_(ssh_event_new()), wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  ssh_event_add_session(event_, ssh_);
}

Session::~Session() {
  ssh_event_remove_session(event_, ssh_);
  ssh_event_free(event_);
  ssh_free(ssh_);
  ::close(wake_fd_);
}

bool Session::usable() const { return !closed_ && ssh_is_connected(ssh_); }

bool Session::lost() const {
  Lock lock(mutex_);
  return lost_ || (!closed_ && !ssh_is_connected(ssh_));
}

Session::Wait Session::wait_until(const std::function<bool(ssh_session)>& ready, std::optional<SteadyTime> deadline) {
  Lock lock(mutex_);
  for (;;) {
    if (closed_) return lost_ ? Wait::lost : Wait::closed;
    if (ready(ssh_)) return Wait::ready;  // may be met by what arrived just before the connection ended
    if (!ssh_is_connected(ssh_)) return Wait::lost;
    auto now = std::chrono::steady_clock::now();
    if (deadline && now >= *deadline) return Wait::timed_out;
    process_input(lock, deadline ? std::min(*deadline, now + read_slice) : now + read_slice);
  }
}

void Session::process_input(Lock& lock, SteadyTime until) {
  if (reading_) {  // another waiter reads; its round wakes us
    auto round = rounds_;
    progress_.wait_until(lock, until, [&] { return rounds_ != round || closed_; });
    return;
  }
  reading_ = true;
  pollfd fds[2] = {{ssh_get_fd(ssh_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  lock.unlock();
  ::poll(fds, 2, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
  lock.lock();
  reading_ = false;
  if (!closed_) ssh_event_dopoll(event_, 0);
  ++rounds_;
  progress_.notify_all();
}

void Session::with_lock(const std::function<void(ssh_session)>& body) {
  Lock lock(mutex_);
  if (!closed_) body(ssh_);
}

void Session::close() {
  Lock lock(mutex_);
  if (closed_) return;
  closed_ = true;
  ssh_disconnect(ssh_);  // also frees every channel of the session
  std::uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
  progress_.notify_all();
}

void Session::keep_alive(int max_missed) {
  Lock lock(mutex_);
  if (!usable()) return;
  auto now = std::chrono::steady_clock::now();
  auto quiet = quiet_for(ssh_get_fd(ssh_));
  bool heard = quiet && now - std::chrono::milliseconds(*quiet) + receipt_clock_step > last_check_;
  last_check_ = now;
  if (heard) {  // the server spoke since the last check: not idle, or it answered
    missed_ = 0;
    return;
  }
  if (missed_ >= max_missed) {
    lost_ = true;
    lock.unlock();
    close();
    return;
  }
  ++missed_;
  // libssh sends a new keep-alive only once the answer to the last one has been
  // taken in; the first call takes in an answer that arrived, the second sends.
  ssh_send_keepalive(ssh_);
  ssh_send_keepalive(ssh_);
}

}  // namespace pelkin::ssh
