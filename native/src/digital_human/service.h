#pragma once
// The engine service state that every engine command shares, the copy of it
// that a command works with, and the prologue every engine command runs.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "child_process.h"
#include "lib/app.h"
#include "lib/http_client.h"
#include "lib/result.h"

namespace pelkin::digital_human {

inline constexpr std::uint16_t kEnginePort = 7861;
inline constexpr std::string_view kNotRunning = "数字人引擎服务未运行，请先启动引擎";
inline constexpr std::string_view kNotRunningShort = "数字人引擎服务未运行";
inline constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";

// "http://127.0.0.1:{port}", without a trailing slash.
std::string engine_base_url(std::uint16_t port);

// Connect time-out 10 s, each whole request 3600 s.
std::shared_ptr<const HttpClient> make_engine_client();

// Writes "[Pelkin][数字人] {text}" to standard error.
void diagnostic(std::string_view text);

// What a command copies out under the lock and then uses without it.
struct EngineEndpoint {
  std::string base_url;
  std::shared_ptr<const HttpClient> client;
};

struct DigitalHumanService {
  explicit DigitalHumanService(std::uint16_t port = kEnginePort,
                               std::shared_ptr<const HttpClient> client = make_engine_client());
  ~DigitalHumanService();  // ends and reaps a held engine
  DigitalHumanService(const DigitalHumanService&) = delete;
  DigitalHumanService& operator=(const DigitalHumanService&) = delete;

  EngineEndpoint endpoint() const { return {base_url, client}; }

  std::string base_url;
  std::optional<ChildProcess> child;  // held: the engine counts as running
  std::shared_ptr<const HttpClient> client;
  std::uint16_t port;
};

// The registered state: the service behind its one mutex. A holder that fails
// while holding it poisons the mutex, and every later holder is refused.
class EngineService {
 public:
  explicit EngineService(std::uint16_t port = kEnginePort) : service_(port) {}

  // Runs `body(service)` under the mutex; its result type must accept an Error.
  template <class F>
  std::invoke_result_t<F, DigitalHumanService&> locked(F&& body) {
    std::unique_lock lock(mutex_);
    if (poisoned_) return fail(std::string(kPoisoned));
    try {
      return body(service_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  // At program end: ends a held engine unless a holder keeps the mutex past
  // `patience` (the child's parent-death signal ends it then).
  void end_engine_at_exit(std::chrono::milliseconds patience);

 private:
  std::timed_mutex mutex_;  // guards service_ and poisoned_; the only lock of the engine commands
  bool poisoned_ = false;
  DigitalHumanService service_;
};

// The prologue: under the mutex, refuses with `not_running` when no engine is
// held (a gated command), then copies the endpoint.
Result<EngineEndpoint> engine_endpoint(EngineService& service, std::optional<std::string_view> not_running);

// Registers the engine service state and ends its engine when the program ends.
void register_engine_service(App& app);

}  // namespace pelkin::digital_human
