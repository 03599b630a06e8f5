#pragma once
// A system-wide key combination, grabbed on the X display through keybinder.
#include <functional>
#include <memory>
#include <string>

#include "lib/shell/shell.h"

namespace pelkin {

class GlobalShortcut {
 public:
  // Fails when the text does not parse or another program holds the combination.
  static Result<std::unique_ptr<GlobalShortcut>> bind(const std::string& shortcut,
                                                      std::function<void(ShortcutState)> handler);
  ~GlobalShortcut();
  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

 private:
  GlobalShortcut(std::string keystring, std::function<void(ShortcutState)> handler)
      : keystring_(std::move(keystring)), handler_(std::move(handler)) {}
  static void fired(const char* keystring, void* self);

  std::string keystring_;
  std::function<void(ShortcutState)> handler_;
  bool bound_ = false;
};

}  // namespace pelkin
