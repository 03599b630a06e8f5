#pragma once
// The async run time: a worker pool for command tasks and a timer queue.
// The pool grows when every worker is busy, so a slow task never delays a
// quick one; long waits belong on timers (`after`), not on a sleeping worker.
// Workers live as long as the run time: a child process started from one
// keeps its parent-death signal, which follows the starting thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "clock.h"

namespace pelkin {

class Runtime {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  explicit Runtime(const Clock& clock);
  ~Runtime();  // ends the timer thread and joins every worker after its task
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(Task task);
  // Runs `task` on a worker once `delay` has passed on the clock.
  TimerId after(std::chrono::milliseconds delay, Task task);
  // True when the timer was still pending and will not run.
  bool cancel(TimerId id);
  // A test clock moved on: re-check the due timers.
  void clock_moved();

  const Clock& clock() const { return clock_; }
  std::size_t worker_count() const;

 private:
  void worker_loop();
  void timer_loop();

  const Clock& clock_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable work_ready_;
  std::condition_variable timers_changed_;
  std::deque<Task> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  std::multimap<Clock::time_point, std::pair<TimerId, Task>> timers_;
  TimerId next_timer_ = 1;
  bool stopping_ = false;
  std::thread timer_thread_;
};

}  // namespace pelkin
