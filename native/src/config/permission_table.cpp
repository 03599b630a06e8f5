/*
 * Decides whether a page may call a plugin command. `build_permission_table` turns the static list
 * of plugins and commands into a map keyed by the full command name, giving each entry the same
 * grant for both windows. `PermissionTable::check` then looks a command up by that key, first
 * among the denied and then among the allowed entries. Whatever plugin command is in neither map
 * is refused, so a new one needs a line in the list before the page can call it.
 */
#include "permission_table.h"

#include <fnmatch.h>

#include "command_grant.h"

namespace pelkin {

namespace {

struct PluginGrant {
  // Compared and joined exactly as written, so the spelling, hyphens included, must match the name
  // in the page's call.
  const char* plugin;
  std::vector<const char*> commands;
};

// The grant of both windows: the default groups of the built-in modules and of
// dialog, fs, notification, updater and window-state; shell open; the three
// global-shortcut commands; and ten window actions beyond the window defaults.
const std::vector<PluginGrant>& granted_commands() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  static const std::vector<PluginGrant> list = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
               "supports_multiple_windows", "version", "shell_version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs", {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
              "read_text_file_lines_next"}},
      {"global-shortcut", {"is_registered", "register", "unregister"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                        "register_action_types", "register_listener", "remove_active", "request_permission",
                        "show"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                  "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
                  "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                  "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
                  "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                  "scale_factor", "scene_identifier", "set_focus", "show", "start_dragging", "theme", "title",
                  "toggle_maximize", "unmaximize", "unminimize"}},
      {"window-state", {"filename", "restore_state", "save_window_state"}},
  };
  return list;
}

bool any_match(const std::map<std::string, std::vector<CommandGrant>>& map, std::string_view command,
               std::string_view window, bool local_origin) {
  // Exact lookup of the full name; globs apply to window labels, not to commands. An unknown
  // command has no grants and so matches nothing.
  auto it = map.find(std::string(command));
  if (it == map.end()) return false;
  // One matching grant is enough; the grants of a command are alternatives.
  for (const auto& grant : it->second)
    if (grant_allows(grant, window, local_origin)) return true;
  return false;
}

}  // namespace

bool grant_allows(const CommandGrant& grant, std::string_view window, bool local_origin) {
  if (grant.local_origin_only && !local_origin) return false;
  // fnmatch needs a null-terminated string, which a string_view does not promise.
  std::string label(window);
  for (const auto& pattern : grant.window_patterns)
    if (fnmatch(pattern.c_str(), label.c_str(), 0) == 0) return true;
  return false;
}

// The bare command names listed for one plugin, without the "plugin:" prefix. A plugin not in the
// list gets a reference to a shared empty vector, so the caller needs no null check.
const std::vector<const char*>& granted_plugin_commands(std::string_view plugin) {
  static const std::vector<const char*> none;
  for (const auto& p : granted_commands())
    if (p.plugin == plugin) return p.commands;
  return none;
}

Status PermissionTable::check(std::string_view command, std::string_view window, bool local_origin) const {
  // Names without the prefix pass whatever the window or origin; the maps are not consulted for
  // them.
  if (!command.starts_with("plugin:")) return done();
  // A matching denial wins over any allowance. "plugin:shell|open" from "main" on a local origin
  // passes; the same call from a window labelled "other", or from a remote origin, gets the error
  // text.
  if (!any_match(denied, command, window, local_origin) && any_match(allowed, command, window, local_origin))
    return done();
  return fail("Command " + std::string(command) + " not allowed by ACL");
}

// Fills `allowed` only; `denied` starts empty, so at first a refusal comes from the lack of a
// matching grant.
PermissionTable build_permission_table() {
  PermissionTable table;
  // "shell" and "open" give the key "plugin:shell|open", the form `check` expects. Indexing
  // creates the grant list on first use, so a command listed twice would just carry two equal
  // grants.
  for (const auto& plugin : granted_commands())
    for (const char* command : plugin.commands)
      table.allowed[std::string("plugin:") + plugin.plugin + "|" + command].push_back(kWindowsGrant);
  return table;
}

}  // namespace pelkin
