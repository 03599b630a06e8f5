#include "polling.h"

namespace pelkin::digital_human {

namespace {
constexpr std::chrono::milliseconds kInterval{1000};
}

void start_polling(std::shared_ptr<const Polling> p) {
  if (p->deadline_passed()) {
    p->on_deadline();
    return;
  }
  if (p->order == Polling::Order::pause_then_ask) {
    p->runtime.after(kInterval, [p] {
      if (!p->ask()) start_polling(p);
    });
  } else if (!p->ask()) {
    p->runtime.after(kInterval, [p] { start_polling(p); });
  }
}

}  // namespace pelkin::digital_human
