#include "session.h"

#include <libssh/server.h>  // ssh_send_keepalive serves clients too
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "lib/fd_io.h"

namespace pelkin::ssh {

namespace {

// The longest wait on the socket while jobs run: libssh sends what it could not write at once
// only when it is next polled.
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

void OpeningChannels::settle() {
  std::erase_if(channels_, [](ssh_channel channel) {
    // Asking again waits for nothing on a non-blocking session and tells the server's answer.
    if (ssh_channel_open_session(channel) == SSH_AGAIN) return false;
    ssh_channel_free(channel);  // closes it if the server opened it
    return true;
  });
}

Result<std::shared_ptr<Session>> Session::open(SshHandle ssh) {
  // Without it a job started on an idle session would never be looked at, nor its deadline.
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return fail("连接失败: 无法创建会话的唤醒描述符: " + error_text());
  ssh_event event = ssh_event_new();
  if (!event || ssh_event_add_session(event, ssh.get()) != SSH_OK) {
    if (event) ssh_event_free(event);
    return fail("连接失败: 无法等待会话的数据");
  }
  std::shared_ptr<Session> session(new Session(ssh.release(), event, std::move(wake)));
  TRY(session->start_reader());
  return session;
}

Session::Session(ssh_session ssh, ssh_event event, UniqueFd wake) : ssh_(ssh), event_(event), wake_(std::move(wake)) {}

Status Session::start_reader() {
  try {
    reader_ = std::thread([this] { read_loop(); });
  } catch (const std::system_error& e) {
    return fail("连接失败: 无法启动会话的读取线程: " + e.code().message());
  }
  return done();
}

Session::~Session() {
  close();
  if (reader_.joinable()) reader_.join();
  ssh_event_remove_session(event_, ssh_);
  ssh_event_free(event_);
  ssh_free(ssh_);
}

bool Session::usable() const { return !closed_ && ssh_is_connected(ssh_); }

bool Session::lost() const {
  Lock lock(mutex_);
  return lost_ || (!closed_ && !ssh_is_connected(ssh_));
}

void Session::wake() {
  std::uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
}

Session::Jobs Session::end_jobs(bool lost) {
  Jobs over = std::move(jobs_);
  jobs_.clear();
  for (auto& job : over) job->end(lost);
  return over;
}

void Session::finish(Lock& lock, Jobs& over) {
  if (over.empty()) return;
  lock.unlock();
  for (auto& job : over) job->finish();
  over.clear();
  lock.lock();
}

void Session::start(std::unique_ptr<Job> job) {
  Lock lock(mutex_);
  if (usable()) {
    if (!job->advance(ssh_, opening_, std::chrono::steady_clock::now())) {
      // An idle reader waits without a bound; a busy one looks at the deadlines every read slice.
      if (jobs_.empty()) wake();
      jobs_.push_back(std::move(job));
      return;
    }
  } else {
    job->end(lost_ || !closed_);
  }
  lock.unlock();
  job->finish();
}

void Session::read_loop() {
  pthread_setname_np(pthread_self(), "ssh-session");
  Lock lock(mutex_);
  while (usable()) {
    int wait = -1;  // an idle session waits for the server, a new job or a close
    if (!jobs_.empty()) {
      auto now = std::chrono::steady_clock::now();
      auto until = now + read_slice;
      for (const auto& job : jobs_)
        if (auto due = job->due()) until = std::min(until, *due);
      wait = static_cast<int>(
          std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    }
    pollfd fds[2] = {{ssh_get_fd(ssh_), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    lock.unlock();
    ::poll(fds, 2, wait);
    std::uint64_t woken;
    if (fds[1].revents & POLLIN) (void)!::read(wake_.get(), &woken, sizeof woken);
    lock.lock();
    if (closed_) break;
    ssh_event_dopoll(event_, 0);
    opening_.settle();
    // What arrived just before the connection ended may still end a job well.
    bool connected = ssh_is_connected(ssh_);
    auto now = std::chrono::steady_clock::now();
    Jobs over;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      bool ended = (*it)->advance(ssh_, opening_, now);
      if (!ended && !connected) {
        (*it)->end(true);
        ended = true;
      }
      if (ended) {
        over.push_back(std::move(*it));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
    finish(lock, over);
  }
  if (closed_) return;  // close() ended the jobs
  Jobs over = end_jobs(true);
  finish(lock, over);
}

void Session::close() {
  Lock lock(mutex_);
  if (closed_) return;
  closed_ = true;
  Jobs over = end_jobs(lost_);
  ssh_disconnect(ssh_);  // also frees every channel of the session
  opening_.forget();
  wake();
  finish(lock, over);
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
