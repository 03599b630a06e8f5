/*
 * Converts window states between structs and JSON, and loads, stores and combines them. A file is
 * read into a map keyed by window label; `from_json` checks one entry at a time, so a bad entry
 * costs its own window's state and leaves the others. Writing replaces the whole file with the map
 * it is given, so a label missing from the map is gone from the file afterwards.
 */
#include "window_state_file.h"

#include <fstream>
#include <sstream>

#include "data_dir.h"
#include "json_decode.h"
#include "private_file.h"

namespace pelkin {

Result<SavedWindowState> SavedWindowState::from_json(const Json& value) {
  SavedWindowState s;
  // Read as 64-bit first, so that the range test below sees the number before it is narrowed to
  // int.
  std::int64_t width = 0, height = 0, x = 0, y = 0;
  TRY(RecordReader(value, "WindowState")
          .required("width", width)
          .required("height", height)
          .required("x", x)
          .required("y", y)
          .required("maximized", s.maximized)
          .required("visible", s.visible)
          .required("decorated", s.decorated)
          .required("fullscreen", s.fullscreen)
          .finish());
  constexpr std::int64_t limit = 1 << 20;  // far beyond any screen
  for (auto v : {width, height, x, y})
    if (v < -limit || v > limit) return fail("window geometry out of range");
  // A negative x or y is kept, since a monitor can lie left of or above the origin; a zero size
  // also passes.
  if (width < 0 || height < 0) return fail("negative window size");
  s.width = int(width), s.height = int(height), s.x = int(x), s.y = int(y);
  return s;
}

Json SavedWindowState::to_json() const {
  return Json{{"width", width},
              {"height", height},
              {"x", x},
              {"y", y},
              {"maximized", maximized},
              {"visible", visible},
              {"decorated", decorated},
              {"fullscreen", fullscreen}};
}

std::filesystem::path window_state_path(const std::string& identifier) {
  return app_config_dir(identifier) / kWindowStateFile;
}

WindowStates read_window_states(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_json(text.str());
  if (!parsed || !parsed->is_object()) return {};
  WindowStates states;
  for (const auto& [label, value] : parsed->items()) {
    auto state = SavedWindowState::from_json(value);
    if (state) states[label] = *state;
  }
  return states;
}

Status write_window_states(const std::filesystem::path& file, const WindowStates& states) {
  // Starting from an object makes an empty map write {}, which `read_window_states` accepts as a
  // file without entries.
  Json all = Json::object();
  for (const auto& [label, state] : states) all[label] = state.to_json();
  return write_private_file(file, all.dump(2));
}

// Flags combine by bits: 5 is size (1) plus maximised (4), so x, y and the other fields of `into`
// keep their values.
void merge_window_state(SavedWindowState& into, const SavedWindowState& from, std::uint32_t flags) {
  if (flags & kStateSize) into.width = from.width, into.height = from.height;
  if (flags & kStatePosition) into.x = from.x, into.y = from.y;
  if (flags & kStateMaximized) into.maximized = from.maximized;
  if (flags & kStateVisible) into.visible = from.visible;
  if (flags & kStateDecorations) into.decorated = from.decorated;
  if (flags & kStateFullscreen) into.fullscreen = from.fullscreen;
}

bool position_on_a_monitor(const SavedWindowState& state, const std::vector<ScreenArea>& monitors) {
  for (const auto& m : monitors)
    if (state.x >= m.x && state.x < m.x + m.width && state.y >= m.y && state.y < m.y + m.height) return true;
  return false;
}

}  // namespace pelkin
