#pragma once
// An HTTP client over a pool of transfer handles; a handle keeps its
// connections when it goes back to the pool, so requests to the same server
// reuse them instead of connecting each time.
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

// Every byte but ASCII letters, digits and "-._~" as "%" and two upper-case hex
// digits: a query value that stays one value whatever it holds.
std::string percent_encode(std::string_view text);

// The standard reason phrase of an HTTP status code, or "<unknown status code>".
std::string_view reason_phrase(long status);

struct HttpReply {
  bool head_received = false;  // a status line and its headers arrived (or a Content-Length past the cap)
  long status = 0;
  std::string body;
  bool too_large = false;            // the body passed the request's byte cap; the transfer stopped there
  std::optional<std::string> error;  // the transfer failed (before or after the head)
};

// Where the body of a reply goes; by default it is kept whole in `HttpReply::body`.
struct BodyOptions {
  // Past this many bytes of body the transfer stops, with `too_large` set and an error.
  std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
  // When set, the body of a 2xx reply goes here piece by piece instead, and that
  // of any other reply is not read. Returning false stops the transfer.
  std::function<bool(std::string_view)> sink;
};

class HttpClient {
 public:
  struct Settings {
    std::chrono::milliseconds connect_timeout;
    std::chrono::milliseconds timeout;  // the whole request, from sending to the last byte of the reply
    // Off: plain HTTP straight to the server (the engine on the loopback interface).
    // On: system proxies, https, and redirects followed.
    bool public_network = false;
  };

  explicit HttpClient(Settings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Safe from any thread. `json_body` is sent as "application/json"; a POST
  // without one carries an empty body. `timeout` overrides the client's own;
  // `accept`, when given, is sent as the Accept header; `body` bounds or redirects the reply's body.
  HttpReply send(std::string_view method, const std::string& url, const std::optional<std::string>& json_body,
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt, std::string_view accept = {},
                 const BodyOptions& body = {}) const;

 private:
  void* checkout() const;
  void checkin(void* handle) const;

  Settings settings_;
  mutable std::mutex mutex_;  // guards idle_
  mutable std::vector<void*> idle_;
};

}  // namespace pelkin
