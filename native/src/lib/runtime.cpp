#include "runtime.h"

namespace pelkin {

namespace {
constexpr std::size_t kMaxWorkers = 512;
}

Runtime::Runtime(const Clock& clock) : clock_(clock), shared_(kMaxWorkers) {
  timer_thread_ = std::thread([this] { timer_loop(); });
}

// The shared pool's destructor then runs what is queued and joins its workers.
Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  timers_changed_.notify_all();
  timer_thread_.join();
}

Runtime::TimerId Runtime::after(std::chrono::milliseconds delay, WorkerPool& pool, Task task) {
  std::lock_guard lock(mutex_);
  TimerId id = next_timer_++;
  auto placed = timers_.emplace(clock_.now() + delay, Timer{id, &pool, std::move(task)});
  // The timer thread already waits for an earlier one; waking it costs a thread switch for nothing.
  if (placed == timers_.begin()) timers_changed_.notify_all();
  return id;
}

bool Runtime::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.id == id) {
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

void Runtime::clock_moved() {
  std::lock_guard lock(mutex_);
  timers_changed_.notify_all();
}

void Runtime::timer_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.empty()) {
      timers_changed_.wait(lock);
      continue;
    }
    auto now = clock_.now();
    auto first = timers_.begin();
    if (first->first <= now) {
      Timer due = std::move(first->second);
      timers_.erase(first);
      lock.unlock();
      due.pool->spawn(std::move(due.task));
      lock.lock();
      continue;
    }
    // Waits in real time for what the clock says is left; a test clock that
    // jumps ahead wakes us through clock_moved().
    timers_changed_.wait_for(lock, first->first - now);
  }
}

}  // namespace pelkin
