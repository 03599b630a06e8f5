#pragma once
// The saved state of every window, kept in ".window-state.json" in the
// application's configuration directory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace pelkin {

// Which parts of a window's state are saved or restored (the page's flag values).
enum StateFlag : std::uint32_t {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateAll = 63,
};

struct SavedWindowState {
  int width = 0, height = 0;  // of the window when last neither maximised nor full-screen
  int x = 0, y = 0;
  bool maximized = false;
  bool visible = false;
  bool decorated = true;
  bool fullscreen = false;

  static Result<SavedWindowState> from_json(const Json& value);
  Json to_json() const;
};

using WindowStates = std::map<std::string, SavedWindowState>;

inline constexpr const char* kWindowStateFile = ".window-state.json";

// $XDG_CONFIG_HOME (or ~/.config), the identifier, ".window-state.json".
std::filesystem::path window_state_path(const std::string& identifier);

// A missing or malformed file gives no saved state; a malformed entry is skipped.
WindowStates read_window_states(const std::filesystem::path& file);
// Written to a temporary file beside it and renamed over it.
Status write_window_states(const std::filesystem::path& file, const WindowStates& states);

// Copies the parts of `from` that `flags` name into `into`.
void merge_window_state(SavedWindowState& into, const SavedWindowState& from, std::uint32_t flags);

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};
// A saved position is used only when the window's top-left corner lies on a monitor.
bool position_on_a_monitor(const SavedWindowState& state, const std::vector<ScreenArea>& monitors);

}  // namespace pelkin
