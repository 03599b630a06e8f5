#pragma once
// Shared state objects, registered once by type and never replaced.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "base/fatal.h"

namespace pelkin {

class StateRegistry {
 public:
  // Registers `state` unless its type already is; returns whether it was taken.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
  }

  template <class T>
  T* find() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : std::any_cast<const std::shared_ptr<T>&>(it->second).get();
  }

  // Commands rely on the setup hook having registered what they use.
  template <class T>
  T& get() const {
    if (T* state = find<T>()) return *state;
    fatal(std::string("state not registered: ") + typeid(T).name());
  }

 private:
  mutable std::mutex mutex_;  // guards states_
  std::unordered_map<std::type_index, std::any> states_;
};

}  // namespace pelkin
