/*
 * Checks how window positions and sizes are kept between runs: written to a JSON file and read
 * back, merged part by part according to flags, and tested against the monitors present. The file
 * tests work in a temporary folder that is removed when the test ends; the path test changes the
 * process's environment and puts it back.
 */
#include "lib/window_state_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace pelkin {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pelkin-ws-XXXXXX").string();
    // mkdtemp creates the folder and writes its name over the X's, so it needs a writable buffer;
    // the path then keeps its own copy.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(WindowStateFile, RoundTripsEveryWindowAtomically) {
  TempDir dir;
  // The folder in between does not exist yet, so the first write has to create it.
  fs::path file = dir.path / "com.pelkin.app" / kWindowStateFile;
  WindowStates states{{"main", {1000, 700, -20, 50, true, false, false, true}}, {"login", {420, 600, 750, 240}}};
  ASSERT_TRUE(write_window_states(file, states));
  ASSERT_TRUE(write_window_states(file, states));  // replacing an existing file
  // The folder holds the one file and nothing else, so no temporary file is left behind by either
  // write.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(file.parent_path()), {}), std::vector<fs::path>{file});
  auto read = read_window_states(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(
      to_text(read["main"].to_json()),
      R"({"width":1000,"height":700,"x":-20,"y":50,"maximized":true,"visible":false,"decorated":false,"fullscreen":true})");
  EXPECT_EQ(read["login"].x, 750);
}

TEST(WindowStateFile, UnreadableFilesAndBadEntriesGiveNoState) {
  TempDir dir;
  fs::path file = dir.path / kWindowStateFile;
  EXPECT_TRUE(read_window_states(file).empty());
  // An empty file, a wrong outermost type, cut-off JSON and null all read as no windows rather
  // than as an error.
  for (const char* text : {"", "[]", "{\"main\":", "null"}) {
    write(file, text);
    EXPECT_TRUE(read_window_states(file).empty()) << text;
  }
  const char* good =
      R"({"width":1,"height":2,"x":3,"y":4,"maximized":false,"visible":true,"decorated":false,"fullscreen":false})";
  // Entry b lacks fields, c has a negative width and d is not an object. Each is dropped alone,
  // without spoiling a.
  write(file, std::string(R"({"a":)") + good + R"(,"b":{"width":1},"c":{"width":-5,"height":2,"x":3,"y":4,)" +
                  R"("maximized":false,"visible":true,"decorated":false,"fullscreen":false},"d":7})");
  auto read = read_window_states(file);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.begin()->first, "a");
}

TEST(WindowStateFile, LivesInTheConfigurationDirectory) {
  // The environment is shared with the other tests in this process, so both values are restored at
  // the end. An empty XDG_CONFIG_HOME is treated like an unset one.
  std::string saved_xdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/home/u", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(window_state_path("com.pelkin.app"), fs::path("/cfg/com.pelkin.app/.window-state.json"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // only an absolute path counts
  EXPECT_EQ(window_state_path("com.pelkin.app"), fs::path("/home/u/.config/com.pelkin.app/.window-state.json"));
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_xdg.empty())
    unsetenv("XDG_CONFIG_HOME");
  else
    setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
}

TEST(WindowStateFile, MergeTakesOnlyTheFlaggedParts) {
  // The two states differ in every field, so each value in the result shows which one it came
  // from.
  SavedWindowState base{10, 20, 30, 40, false, false, true, false};
  SavedWindowState now{11, 21, 31, 41, true, true, false, true};
  SavedWindowState s = base;
  // Takes 11, 21 and fullscreen from the new state; the position and the other flags stay as in
  // base.
  merge_window_state(s, now, kStateSize | kStateFullscreen);
  EXPECT_EQ(
      to_text(s.to_json()),
      R"({"width":11,"height":21,"x":30,"y":40,"maximized":false,"visible":false,"decorated":true,"fullscreen":true})");
  s = base;
  merge_window_state(s, now, kStateAll);
  EXPECT_EQ(to_text(s.to_json()), to_text(now.to_json()));
}

TEST(WindowStateFile, PositionMustLieOnAMonitor) {
  // Right and bottom edges are exclusive: the second monitor ends at 1920 + 1280 = 3200, so 3199
  // is on it and 3200 is not. The point 1920,1024 is below it and just right of the first.
  std::vector<ScreenArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    int x, y;
    bool on;
  } cases[] = {{0, 0, true},     {1919, 1079, true},  {1920, 1000, true}, {3199, 1023, true},
               {3200, 0, false}, {1920, 1024, false}, {-1, 10, false},    {100, -5, false}};
  for (const auto& c : cases) {
    SavedWindowState s;
    s.x = c.x, s.y = c.y;
    EXPECT_EQ(position_on_a_monitor(s, monitors), c.on) << c.x << "," << c.y;
  }
  // Without monitors no position is valid, not even 0,0.
  EXPECT_FALSE(position_on_a_monitor({}, {}));
}

}  // namespace
}  // namespace pelkin
