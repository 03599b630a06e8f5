#pragma once
// A job that asks the engine about a task once a second until it ends, its
// deadline passes or the engine run it was started on is over. Waiting happens
// on the run time's timers and each request on the engine's polling workers,
// so a job holds a worker only while one of its requests is in flight.
#include <chrono>
#include <functional>
#include <memory>

#include "lib/runtime.h"
#include "service.h"

namespace pelkin::digital_human {

// Each engine request of a polling cycle is bounded by this, far inside every deadline.
inline constexpr std::chrono::milliseconds kPollRequestTimeout{10'000};

struct Polling {
  enum class Order {
    pause_then_ask,  // check the deadline, wait a second, ask
    ask_then_pause,  // check the deadline, ask at once, wait a second before the next check
  };
  Runtime& runtime;
  WorkerPool& lane;  // where the requests run
  Order order;
  EngineEndpoint endpoint;  // of the run the job belongs to
  std::function<bool()> deadline_passed;
  std::function<bool()> ask;  // one cycle's request and report; true when the job has ended
  std::function<void()> on_deadline;
  std::function<void()> on_engine_gone;  // the run ended: the job ends with kEngineGone
};

// Runs the cycles until `ask` ends the job, or at a cycle's start the engine
// run is over or `deadline_passed` holds.
void start_polling(std::shared_ptr<const Polling> polling);

}  // namespace pelkin::digital_human
