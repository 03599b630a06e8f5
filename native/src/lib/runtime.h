#pragma once
// The async run time: the shared worker pool for command tasks and a timer
// queue. The pool grows when every worker is busy, so a slow task never delays
// a quick one; long waits belong on timers (`after`), not on a sleeping worker,
// and network waits on their subsystem's own pool.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "clock.h"
#include "worker_pool.h"

namespace pelkin {

class Runtime {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  explicit Runtime(const Clock& clock);
  ~Runtime();  // ends the timer thread and joins every worker after its task
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(Task task) { shared_.spawn(std::move(task)); }
  // Runs `task` on a shared worker once `delay` has passed on the clock.
  TimerId after(std::chrono::milliseconds delay, Task task) { return after(delay, shared_, std::move(task)); }
  // The same on `pool`'s workers, so a task bound for a subsystem's pool is handed over once;
  // `pool` must outlive the timer.
  TimerId after(std::chrono::milliseconds delay, WorkerPool& pool, Task task);
  // True when the timer was still pending and will not run.
  bool cancel(TimerId id);
  // A test clock moved on: re-check the due timers.
  void clock_moved();

  const Clock& clock() const { return clock_; }
  std::size_t worker_count() const { return shared_.worker_count(); }

 private:
  void timer_loop();

  const Clock& clock_;
  mutable std::mutex mutex_;  // guards the timers and stopping_
  std::condition_variable timers_changed_;
  struct Timer {
    TimerId id;
    WorkerPool* pool;
    Task task;
  };
  std::multimap<Clock::time_point, Timer> timers_;
  TimerId next_timer_ = 1;
  bool stopping_ = false;
  std::thread timer_thread_;
  // Last, so it is the first to go: its tasks may still set timers.
  WorkerPool shared_;
};

}  // namespace pelkin
