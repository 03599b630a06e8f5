#pragma once
// Which page of which window listens to which event. The pages register
// listeners through the event plugin; emission delivers only to them, so an
// event emitted before any page listens is not kept.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

struct Listener {
  std::string window;  // label
  std::string event;
  std::uint32_t id;
};

class EventHub {
 public:
  void listen(std::string window, std::string event, std::uint32_t id);
  void unlisten(std::string_view window, std::uint32_t id);
  // A page was loaded again: its old listeners are gone.
  void forget_window(std::string_view window);
  // Listeners of `event`, in `window` when one is given, else in every window.
  std::vector<Listener> listeners(std::string_view event, std::string_view window = {}) const;

 private:
  mutable std::mutex mutex_;  // guards listeners_
  std::vector<Listener> listeners_;
};

}  // namespace pelkin
