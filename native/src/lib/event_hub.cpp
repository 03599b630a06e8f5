/*
 * Keeps one flat list of listener records behind a mutex; registering appends to it, and removal
 * and lookup scan it whole.
 */
#include "event_hub.h"

#include <algorithm>

namespace pelkin {

void EventHub::listen(std::string window, std::string event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  listeners_.push_back({std::move(window), std::move(event), id});
}

void EventHub::unlisten(std::string_view window, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window && l.id == id; });
}

void EventHub::forget_window(std::string_view window) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window; });
}

std::vector<Listener> EventHub::listeners(std::string_view event, std::string_view window) const {
  std::lock_guard lock(mutex_);
  // Copies go out, so the caller can walk them without the lock while others listen or unlisten.
  std::vector<Listener> out;
  for (const auto& l : listeners_)
    if (l.event == event && (window.empty() || l.window == window)) out.push_back(l);
  return out;
}

}  // namespace pelkin
