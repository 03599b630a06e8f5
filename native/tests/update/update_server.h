#pragma once
// A loopback update server for the tests: each path answers with a scripted
// status and body; the requests it received are kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/fd_io.h"

namespace pelkin::testing {

struct Answer {
  Answer(int status = 200, std::string body = "", std::function<void()> before = nullptr)
      : status(status), body(std::move(body)), before(std::move(before)) {}
  int status;
  std::string body;
  std::function<void()> before;  // runs before the answer is sent (to hold a request)
  bool endless = false;          // `body` again and again, until the client stops reading
};

// A reply that never ends: `piece` repeated for as long as the client reads.
inline Answer endless(int status, std::string piece) {
  Answer a(status, std::move(piece));
  a.endless = true;
  return a;
}

struct Received {
  std::string path;
  std::string accept;
};

class UpdateServer {
 public:
  UpdateServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 16);
    thread_ = std::thread([this] { serve(); });
  }
  ~UpdateServer() {
    stopping_ = true;
    thread_.join();
    for (auto& t : handlers_) t.join();
    ::close(fd_);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::make_shared<const Answer>(std::move(a));
  }
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      handlers_.emplace_back([this, client] { handle(client); });
    }
  }

  void handle(int client) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(client, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
    std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string accept;
    if (auto at = request.find("\r\nAccept: "); at != std::string::npos)
      accept = request.substr(at + 10, request.find("\r\n", at + 10) - at - 10);
    // Shared, not copied: a package-sized body would count in the memory of the tests' own process.
    auto a = std::make_shared<const Answer>(404, "not found");
    {
      std::lock_guard lock(mutex_);
      received_.push_back({path, accept});
      if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
    }
    if (a->before) a->before();
    std::string head = "HTTP/1.1 " + std::to_string(a->status) + " X\r\nConnection: close\r\n";
    if (!a->endless && a->status != 204) head += "Content-Length: " + std::to_string(a->body.size()) + "\r\n";
    bool open = send_all(client, head + "\r\n");
    if (a->status != 204) open = open && send_all(client, a->body);
    while (open && a->endless && !stopping_) open = send_all(client, a->body);
    ::close(client);
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> handlers_;  // only the serving thread adds to it
  std::mutex mutex_;                   // guards answers_ and received_
  std::map<std::string, std::shared_ptr<const Answer>> answers_;
  std::vector<Received> received_;
};

}  // namespace pelkin::testing
