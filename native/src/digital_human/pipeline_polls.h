#pragma once
// The running pipeline pollers that a cancel can end, by task id.
//
// Lock order: a PollerStop's lock is taken with no other lock of these held;
// PipelinePolls copies its live entries out and lets its lock go before it
// stops any of them. A poller whose report is slow then holds up only the
// cancel of its own task, never a run or another task's cancel.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pelkin::digital_human {

// Ends a poller from outside. It is held while the poller reports, so once
// `stop` has returned no report of that poller follows.
class PollerStop {
 public:
  // Runs `report` unless stopped; false when stopped.
  template <class F>
  bool unless_stopped(F&& report) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    report();
    return true;
  }
  bool stopped() const;
  void stop();

 private:
  mutable std::mutex mutex_;  // guards stopped_, held through each report
  bool stopped_ = false;
};

// The entries of pollers that have ended expire.
class PipelinePolls {
 public:
  void add(std::string task_id, std::weak_ptr<PollerStop> stop);
  // Stops every live poller of `task_id`: once it returns, none of them reports again.
  void stop(const std::string& task_id);

 private:
  std::mutex mutex_;  // guards polls_; never held while a poller is stopped
  std::vector<std::pair<std::string, std::weak_ptr<PollerStop>>> polls_;
};

}  // namespace pelkin::digital_human
