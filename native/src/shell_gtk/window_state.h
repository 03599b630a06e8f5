#pragma once
// Keeps every window's size, position, maximised, visible, decorations and
// full-screen state: restored when the window is created, written at exit and
// when the page asks.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "lib/window_state_file.h"
#include "gtk_window.h"

namespace pelkin {

class WindowStateKeeper {
 public:
  explicit WindowStateKeeper(std::filesystem::path file);

  // Visibility is never restored: "login" is shown by its configuration, and
  // "main" only by the hand-over, the tray and the shortcut.
  void restore(GtkShellWindow& window, std::uint32_t flags);
  // The window's state as it is now; called on its size, position and state changes.
  void record(GtkShellWindow& window);
  // Takes the `flags` parts of what was recorded and writes the file.
  Status save(const std::vector<GtkShellWindow*>& live, std::uint32_t flags);

 private:
  std::filesystem::path file_;
  WindowStates saved_;  // what the file holds, or will hold at the next save
  WindowStates live_;   // what the windows showed last, this run
};

}  // namespace pelkin
