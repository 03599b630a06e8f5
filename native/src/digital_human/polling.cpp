#include "polling.h"

namespace pelkin::digital_human {

namespace {

constexpr std::chrono::milliseconds kInterval{1000};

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

// Asks at once, then again a second after each answer that did not end the job; on the lane.
void ask_then_pause(std::shared_ptr<const Polling> p) {
  if (p->ask()) return;
  p->runtime.after(kInterval, p->lane, [p] {
    if (!ended_before_asking(*p)) ask_then_pause(p);
  });
}

}  // namespace

void start_polling(std::shared_ptr<const Polling> p) {
  if (ended_before_asking(*p)) return;
  if (p->order == Polling::Order::pause_then_ask) {
    p->runtime.after(kInterval, p->lane, [p] {
      if (!ended_before_asking(*p) && !p->ask()) start_polling(p);
    });
  } else {
    p->lane.spawn([p] { ask_then_pause(p); });
  }
}

}  // namespace pelkin::digital_human
