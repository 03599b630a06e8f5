#pragma once
// A pool of worker threads that grows while every worker is busy, up to a
// bound; beyond it tasks wait in order. Workers live as long as the pool: a
// child process started from one keeps its parent-death signal, which follows
// the starting thread. A subsystem whose tasks wait on the network keeps a
// pool of its own, so its waits never hold the workers everyone else needs.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelkin {

class WorkerPool {
 public:
  using Task = std::function<void()>;

  explicit WorkerPool(std::size_t max_workers);
  ~WorkerPool();  // runs what is queued, then joins every worker
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void spawn(Task task);
  std::size_t worker_count() const;

 private:
  void worker_loop();

  const std::size_t max_workers_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable work_ready_;
  std::deque<Task> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace pelkin
