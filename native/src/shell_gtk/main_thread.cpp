/*
 * Moves work onto the thread that owns GLib's default main context, using a heap copy that
 * `run_posted` deletes after its single run.
 */
#include "main_thread.h"

#include <glib.h>

#include <future>

#include "base/fatal.h"

namespace pelkin {

namespace {

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  run_on_main_guarded(*work);
  delete work;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

void post_to_main(std::function<void()> work) {
  g_main_context_invoke(nullptr, run_posted, new std::function<void()>(std::move(work)));
}

void run_on_main_and_wait(const std::function<void()>& work) {
  if (on_main_thread()) {
    work();
    return;
  }
  std::promise<void> finished;
  // Capturing by reference holds because this frame waits below until `finished` is set.
  post_to_main([&] {
    run_guarded(work);  // a failure here ends only the waiting task's work
    finished.set_value();
  });
  finished.get_future().wait();
}

}  // namespace pelkin
