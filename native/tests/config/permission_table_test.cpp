/*
 * Checks the table that decides which plugin calls a window may make. Each case runs one command,
 * window label and origin through the same table, and a refusal must come with the expected text.
 * The cases without the plugin prefix pass whatever the window or origin; a plugin call needs a
 * listed command, a known label and a local page.
 */
#include "config/permission_table.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

struct Case {
  const char* command;
  const char* window;
  bool local;
  bool allowed;
};

TEST(PermissionTable, GrantsExactlyThePagesPluginCalls) {
  const PermissionTable table = build_permission_table();
  // The exact size catches a grant added or dropped that no case below names.
  EXPECT_EQ(table.allowed.size(), 139u);
  const Case cases[] = {
      {"app_info", "login", true, true},  // the program's own commands bypass the table
      {"ssh_exec", "other", false, true},
      {"plugin:window|minimize", "main", true, true},
      {"plugin:window|minimize", "login", true, true},
      {"plugin:window|toggle_maximize", "main", true, true},
      {"plugin:window|is_maximized", "login", true, true},
      {"plugin:window|close", "main", true, true},
      {"plugin:window|start_dragging", "login", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:event|unlisten", "login", true, true},
      {"plugin:dialog|open", "main", true, true},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|set_title", "login", true, false},
      {"plugin:fs|write_file", "main", true, false},
      {"plugin:fs|remove", "main", true, false},
      {"plugin:window|minimize", "settings", true, false},  // any other label
      {"plugin:window|minimize", "mainx", true, false},     // glob over the whole label
      {"plugin:window|minimize", "main", false, false},     // another origin
      {"plugin:nope|x", "main", true, false},
  };
  for (const auto& c : cases) {
    auto r = table.check(c.command, c.window, c.local);
    EXPECT_EQ(bool(r), c.allowed) << c.command << " from " << c.window;
    if (!r) {
      // The text names the command alone, so the caller cannot tell from it whether label, origin
      // or command was refused.
      EXPECT_EQ(r.error(), std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
}

}  // namespace
}  // namespace pelkin
