/*
 * Collects callbacks and runs them in the order they were added, each at most once.
 */
#include "shutdown.h"

#include <mutex>
#include <vector>

#include "base/fatal.h"

namespace pelkin {

namespace {
std::mutex hooks_mutex;  // guards hooks()
std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void on_shutdown(std::function<void()> work) {
  std::lock_guard lock(hooks_mutex);
  hooks().push_back(std::move(work));
}

void run_shutdown_hooks() {
  std::vector<std::function<void()>> list;
  {
    std::lock_guard lock(hooks_mutex);
    // Taking the list out lets the hooks run without the lock, so one that calls on_shutdown does
    // not deadlock; its addition waits for another run.
    list.swap(hooks());
  }
  for (auto& work : list) run_guarded(work);
}

}  // namespace pelkin
