/*
 * Runs queued tasks on threads started on demand. `spawn` and the workers share the queue, the
 * idle count and the stop flag under one mutex, which a worker lets go while its task runs.
 */
#include "worker_pool.h"

#include "base/fatal.h"

namespace pelkin {

WorkerPool::WorkerPool(std::size_t max_workers) : max_workers_(max_workers) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& w : workers_) w.join();
}

void WorkerPool::spawn(Task task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(task));
  // With one idle worker and two queued tasks, 1 < 2 starts another thread; the idle one was
  // notified for the first task.
  if (idle_ < queue_.size() && workers_.size() < max_workers_) {
    workers_.emplace_back([this] { worker_loop(); });
  } else {
    work_ready_.notify_one();
  }
}

void WorkerPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // Reached with tasks left, a stopping pool carries on until the queue is empty.
    if (queue_.empty()) return;  // stopping
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    run_guarded(task);
    lock.lock();
  }
}

std::size_t WorkerPool::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

}  // namespace pelkin
