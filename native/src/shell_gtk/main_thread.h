#pragma once
// Handing work to the GTK main thread.
#include <functional>

namespace pelkin {

bool on_main_thread();
// Queues `work` for the main thread and returns at once.
void post_to_main(std::function<void()> work);
// Runs `work` on the main thread and returns when it has run.
void run_on_main_and_wait(const std::function<void()>& work);

}  // namespace pelkin
