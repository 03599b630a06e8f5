#include "polling.h"

namespace pelkin::digital_human {

namespace {
constexpr std::chrono::milliseconds kInterval{1000};
}

namespace {

// The cycle's end checks; true when the job ended there.
bool ended_before_asking(const Polling& p) {
  if (p.endpoint.run_ended()) {
    p.on_engine_gone();
    return true;
  }
  if (p.deadline_passed()) {
    p.on_deadline();
    return true;
  }
  return false;
}

}  // namespace

void start_polling(std::shared_ptr<const Polling> p) {
  if (ended_before_asking(*p)) return;
  if (p->order == Polling::Order::pause_then_ask) {
    p->runtime.after(kInterval, [p] {
      p->lane.spawn([p] {
        if (!ended_before_asking(*p) && !p->ask()) start_polling(p);
      });
    });
  } else {
    p->lane.spawn([p] {
      if (!p->ask()) p->runtime.after(kInterval, [p] { start_polling(p); });
    });
  }
}

}  // namespace pelkin::digital_human
