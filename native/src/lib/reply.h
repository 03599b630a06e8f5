#pragma once
// Answers one page call exactly once. A call left unanswered (a task that
// failed, a dropped continuation) is answered with an error rather than
// leaving the page's promise pending for ever.
#include <functional>
#include <memory>
#include <mutex>

#include "base/json.h"

namespace pelkin {

class Reply {
 public:
  using Sink = std::function<void(Outcome)>;

  explicit Reply(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  // Sends the answer; later calls do nothing.
  void operator()(Outcome outcome) const { state_->send(std::move(outcome)); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() {
      if (sink) sink(fail("命令未完成便已中止"));
    }
    void send(Outcome outcome) {
      Sink s;
      {
        std::lock_guard lock(mutex);
        s = std::move(sink);
        sink = nullptr;
      }
      if (s) s(std::move(outcome));
    }
    std::mutex mutex;  // guards sink
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

}  // namespace pelkin
