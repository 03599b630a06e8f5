#pragma once
// The engine service state that every engine command shares, the copy of it
// that a command works with, and the prologue every engine command runs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "child_process.h"
#include "lib/app.h"
#include "lib/http_client.h"
#include "lib/worker_pool.h"

namespace pelkin::digital_human {

inline constexpr std::uint16_t kEnginePort = 7861;
inline constexpr std::string_view kNotRunning = "数字人引擎服务未运行，请先启动引擎";
inline constexpr std::string_view kNotRunningShort = "数字人引擎服务未运行";
inline constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";
// A job whose engine run exited or was stopped: it can never finish.
inline constexpr std::string_view kEngineGone = "数字人引擎已停止，任务已中断";

// "http://127.0.0.1:{port}", without a trailing slash.
std::string engine_base_url(std::uint16_t port);

// Connect time-out 10 s, each whole request 3600 s.
std::shared_ptr<const HttpClient> make_engine_client();

// Writes "[Pelkin][数字人] {text}" to standard error.
void diagnostic(std::string_view text);

// The engine run held right now: its number, 0 while none is held. Jobs
// read it without the lock to learn that the run they started on is over.
using HeldRun = std::shared_ptr<const std::atomic<std::uint64_t>>;

// What a command copies out under the lock and then uses without it.
struct EngineEndpoint {
  std::string base_url;
  std::shared_ptr<const HttpClient> client;
  std::uint64_t run = 0;  // the held engine run at the copy; 0 for none
  HeldRun held_run = nullptr;

  // The engine run this copy was made under has exited or been stopped.
  bool run_ended() const { return run != 0 && held_run && held_run->load() != run; }
};

// Engine requests in flight at once on each of the engine's two pools; more
// wait their turn in order.
inline constexpr std::size_t kLaneWorkers = 64;

// The engine service, registered once: its state behind its one mutex. A holder
// that fails while holding it poisons the mutex, and every later holder is refused.
class DigitalHumanService {
 public:
  // The service's fields, reached only through locked().
  struct State {
    explicit State(std::uint16_t port, std::shared_ptr<const HttpClient> client = make_engine_client());
    ~State();  // ends and reaps a held engine
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    EngineEndpoint endpoint() const { return {base_url, client, held_run->load(), held_run}; }

    // Holds a new engine run and returns its number.
    std::uint64_t hold(ChildProcess engine);
    // Ends and reaps the held engine, if any, writing `why` and its id first
    // when given; nothing is held afterwards.
    void end_engine(std::optional<std::string_view> why = std::nullopt);
    // As the service goes, with the program or on its own: end_engine, saying why.
    void end_engine_for_good();
    // Reaps an engine that ended by itself; nothing is held afterwards.
    void forget_ended_engine();

    std::string base_url;
    std::optional<ChildProcess> child;  // held: the engine counts as running
    std::shared_ptr<const HttpClient> client;
    std::uint16_t port;

   private:
    std::uint64_t runs_ = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> held_run = std::make_shared<std::atomic<std::uint64_t>>(0);
  };

  explicit DigitalHumanService(std::uint16_t port = kEnginePort) : state_(port) {}
  ~DigitalHumanService();  // ends a held engine, then waits for the watchers

  // Runs `body(state)` under the mutex; its result type must accept an Error.
  template <class F>
  std::invoke_result_t<F, State&> locked(F&& body) {
    std::unique_lock lock(mutex_);
    if (poisoned_) return fail(std::string(kPoisoned));
    try {
      return body(state_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  // At program end: ends a held engine as the service's end does, unless a
  // holder keeps the mutex past `patience` (the child's parent-death signal
  // ends it then).
  void end_engine_at_exit(std::chrono::milliseconds patience);

  // The engine commands' own workers: their network waits never hold the
  // shared ones, so the rest of the program answers while the engine hangs.
  WorkerPool& lane() { return lane_; }
  // The running jobs' polling cycles have workers of their own: a second's
  // burst of polls never queues a command behind it, and the commands keep a
  // few warm threads instead of one of every thread the bursts grew.
  WorkerPool& poll_lane() { return poll_lane_; }

  // Notices at once when the engine run `run` (process `pid`) ends by itself:
  // it is reaped and no longer held, and its end is written to the log.
  void watch_engine(pid_t pid, std::uint64_t run);

 private:
  struct Watcher {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  std::timed_mutex mutex_;  // guards state_ and poisoned_; the only lock of the engine commands
  bool poisoned_ = false;
  State state_;
  std::mutex watchers_mutex_;  // guards watchers_
  std::vector<Watcher> watchers_;
  // Last: their tasks use everything above.
  WorkerPool lane_{kLaneWorkers};
  WorkerPool poll_lane_{kLaneWorkers};
};

// The prologue: under the mutex, refuses with `not_running` when no engine is
// held (a gated command), then copies the endpoint.
Result<EngineEndpoint> engine_endpoint(DigitalHumanService& service, std::optional<std::string_view> not_running);

// Registers `service` with the other engine state the commands share (the
// pipeline pollers a cancel can end).
void register_engine_state(App& app, std::shared_ptr<DigitalHumanService> service);

// Registers the engine state and ends its engine when the program ends.
void register_engine_service(App& app);

}  // namespace pelkin::digital_human
