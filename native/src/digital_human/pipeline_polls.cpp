/*
 * Keeps the stop flags of running pollers by task id, so that a cancel can silence them.
 */
#include "pipeline_polls.h"

namespace pelkin::digital_human {

bool PollerStop::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void PollerStop::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
}

void PipelinePolls::add(std::string task_id, std::weak_ptr<PollerStop> stop) {
  std::lock_guard lock(mutex_);
  // Pruned on each add, so ended pollers do not pile up.
  std::erase_if(polls_, [](const auto& entry) { return entry.second.expired(); });
  polls_.emplace_back(std::move(task_id), std::move(stop));
}

void PipelinePolls::stop(const std::string& task_id) {
  // Strong references keep each poller alive after the lock is released, until it is stopped.
  std::vector<std::shared_ptr<PollerStop>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, stop] : polls_)
      if (id == task_id)
        if (auto poller = stop.lock()) live.push_back(std::move(poller));
  }
  for (const auto& poller : live) poller->stop();
}

}  // namespace pelkin::digital_human
